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

// The enabled plane through which the view ray from this kept fragment first leaves the
// kept region: the cut face the viewer sees here. (The plane nearest to the fragment is
// not it: behind a front cut, the far wall may lie close to a side plane.)
void exposing(bool on, vec4 plane, vec3 toEye, inout float best, inout vec3 normal)
{
    if (!on)
        return;
    float rate = dot(plane.xyz, toEye);
    if (rate <= 0.0)
        return;
    float t = (plane.w - dot(plane.xyz, vWorldPosition)) / rate;
    if (t < best) {
        best = t;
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
        vec3 toEye = normalize(CAMERA_POSITION - vWorldPosition);
        float best = 1e30;
        vec3 n = toEye;  // no plane between: the camera is inside, the wall faces it
        exposing(clipPlaneOn, clipPlane, toEye, best, n);
        exposing(clipPlaneTopOn, clipPlaneTop, toEye, best, n);
        exposing(clipPlaneBottomOn, clipPlaneBottom, toEye, best, n);
        exposing(clipPlaneLeftOn, clipPlaneLeft, toEye, best, n);
        exposing(clipPlaneRightOn, clipPlaneRight, toEye, best, n);
        exposing(clipPlaneFrontOn, clipPlaneFront, toEye, best, n);
        exposing(clipPlaneBackOn, clipPlaneBack, toEye, best, n);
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
