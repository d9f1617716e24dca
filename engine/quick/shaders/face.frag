// A filled rectangle with a stroked border strokeWidth wide (in texture units, never
// thinner than one pixel while it is above zero).
VARYING vec2 vUV;

void MAIN()
{
    float d = min(min(vUV.x, 1.0 - vUV.x), min(vUV.y, 1.0 - vUV.y));
    float w = strokeWidth;
    if (w > 0.0)
        w = max(w, fwidth(d));
    vec4 c = d < w ? strokeColor : vec4(fillColor.rgb, fillColor.a * alpha);
    float a = clamp(c.a, 0.0, 1.0);
    if (!blended)
        FRAGCOLOR = vec4(c.rgb, 1.0);
    else if (premultiply)
        FRAGCOLOR = vec4(c.rgb * a, a);
    else
        FRAGCOLOR = vec4(c.rgb, a);
}
