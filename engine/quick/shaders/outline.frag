// The outline shell is cut by the same planes as its tissue.
VARYING vec3 vWorldPosition;

bool cut(bool on, vec4 plane)
{
    return on && dot(plane.xyz, vWorldPosition) - plane.w > 0.0;
}

void MAIN()
{
    if (cut(clipPlaneOn, clipPlane) || cut(clipPlaneTopOn, clipPlaneTop)
            || cut(clipPlaneBottomOn, clipPlaneBottom) || cut(clipPlaneLeftOn, clipPlaneLeft)
            || cut(clipPlaneRightOn, clipPlaneRight) || cut(clipPlaneFrontOn, clipPlaneFront)
            || cut(clipPlaneBackOn, clipPlaneBack))
        discard;
    FRAGCOLOR = vec4(outlineColor.rgb, 1.0);
}
