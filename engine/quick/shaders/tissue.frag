// Tissue colour, opacity, vertex colours, headlight shading lit from both sides, and up
// to seven world-space clip planes: a fragment with dot(n, x) - w > 0 for an enabled
// plane is not drawn.
VARYING vec3 vWorldPosition;
VARYING vec3 vWorldNormal;
VARYING vec4 vColor;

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

    vec4 c = baseColor;
    if (useVertexColors)
        c *= vColor;
    vec3 rgb = c.rgb;
    if (normalShading) {
        float len = length(vWorldNormal);
        if (len > 1e-12) {
            vec3 toEye = normalize(CAMERA_POSITION - vWorldPosition);
            // abs(): cut surfaces show their inside, which is lit like the outside.
            float lambert = abs(dot(vWorldNormal / len, toEye));
            rgb *= ambient + (1.0 - ambient) * lambert;
        }
    }
    float a = clamp(c.a * alpha, 0.0, 1.0);
    if (!blended)
        FRAGCOLOR = vec4(rgb, 1.0);
    else if (premultiply)
        FRAGCOLOR = vec4(rgb * a, a);
    else
        FRAGCOLOR = vec4(rgb, a);
}
