// Highlight outline: the surface pushed out along its normal by outlineWidth (world units).
VARYING vec3 vWorldPosition;

// The normal packed by MeshGeometry (as tissue.vert unpacks it).
vec3 unpackNormal(float p)
{
    if (p < 0.0)
        return vec3(0.0);
    float u = floor(p / 4096.0);
    vec2 f = vec2(u, p - 4096.0 * u) / 4095.0 * 2.0 - 1.0;
    vec3 n = vec3(f, 1.0 - abs(f.x) - abs(f.y));
    if (n.z < 0.0)
        n.xy = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
    return normalize(n);
}

void MAIN()
{
    vec3 n = NORMAL_MATRIX * unpackNormal(TANGENT.x);
    float len = length(n);
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    if (len > 1e-12)
        world.xyz += n / len * (outlineDirection * outlineWidth);
    vWorldPosition = world.xyz;
    POSITION = VIEWPROJECTION_MATRIX * world;
}
