// Tissue surfaces: world position and normal for clipping and the headlight.
VARYING vec3 vWorldPosition;
VARYING vec3 vWorldNormal;
VARYING vec4 vColor;

// The normal packed by MeshGeometry: octahedral coordinates of 12 bits each; -1 is zero.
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
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = NORMAL_MATRIX * unpackNormal(TANGENT.x);
    // The vertex colour, packed by MeshGeometry: 65535 minus (r * 256 + g, b * 256 + a).
    vec2 packed = vec2(65535.0) - TANGENT.yz;
    vec2 high = floor(packed / 256.0);
    vColor = vec4(high.x, packed.x - 256.0 * high.x, high.y, packed.y - 256.0 * high.y) / 255.0;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
