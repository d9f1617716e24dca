// Tissue surfaces: world position and normal for clipping and the headlight.
VARYING vec3 vWorldPosition;
VARYING vec3 vWorldNormal;
VARYING vec4 vColor;

void MAIN()
{
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = NORMAL_MATRIX * NORMAL;
    // The vertex colour, packed by MeshGeometry: 65535 minus (r * 256 + g, b * 256 + a).
    vec2 packed = vec2(65535.0) - UV1;
    vec2 high = floor(packed / 256.0);
    vColor = vec4(high.x, packed.x - 256.0 * high.x, high.y, packed.y - 256.0 * high.y) / 255.0;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
