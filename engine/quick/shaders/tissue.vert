// Tissue surfaces: world position and normal for clipping and the headlight.
VARYING vec3 vWorldPosition;
VARYING vec3 vWorldNormal;
VARYING vec4 vColor;

void MAIN()
{
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = NORMAL_MATRIX * NORMAL;
    vColor = COLOR;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
