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

// The enabled plane this kept fragment lies closest to: the one whose cut exposed it.
void nearest(bool on, vec4 plane, inout float best, inout vec3 normal)
{
    if (!on)
        return;
    float d = dot(plane.xyz, vWorldPosition) - plane.w;
    if (d > best) {
        best = d;
        normal = plane.xyz;
    }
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
    bool anyPlane = clipPlaneOn || clipPlaneTopOn || clipPlaneBottomOn || clipPlaneLeftOn
            || clipPlaneRightOn || clipPlaneFrontOn || clipPlaneBackOn;
    // Of a closed surface only a cut lets the inside be seen: shade it as the cut face,
    // turned to the viewer along the plane, a little darker than the tissue.
    if (capCuts && anyPlane && gl_FrontFacing != frontOutward) {
        float best = -1e30;
        vec3 n = vec3(0.0, 0.0, 1.0);
        nearest(clipPlaneOn, clipPlane, best, n);
        nearest(clipPlaneTopOn, clipPlaneTop, best, n);
        nearest(clipPlaneBottomOn, clipPlaneBottom, best, n);
        nearest(clipPlaneLeftOn, clipPlaneLeft, best, n);
        nearest(clipPlaneRightOn, clipPlaneRight, best, n);
        nearest(clipPlaneFrontOn, clipPlaneFront, best, n);
        nearest(clipPlaneBackOn, clipPlaneBack, best, n);
        vec3 toEye = normalize(CAMERA_POSITION - vWorldPosition);
        float lambert = abs(dot(normalize(n), toEye));
        rgb *= capShade * (ambient + (1.0 - ambient) * lambert);
    } else if (normalShading) {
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
