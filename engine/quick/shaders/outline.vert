// Highlight outline: the surface pushed out along its normal by outlineWidth (world units).
VARYING vec3 vWorldPosition;

void MAIN()
{
    vec3 n = NORMAL_MATRIX * NORMAL;
    float len = length(n);
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    if (len > 1e-12)
        world.xyz += n / len * (outlineDirection * outlineWidth);
    vWorldPosition = world.xyz;
    POSITION = VIEWPROJECTION_MATRIX * world;
}
