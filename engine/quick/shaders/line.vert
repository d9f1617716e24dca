// Fibre lines: no normals; the fragment stage is the tissue one with shading off.
VARYING vec3 vWorldPosition;
VARYING vec3 vWorldNormal;
VARYING vec4 vColor;

void MAIN()
{
    vec4 world = MODEL_MATRIX * vec4(VERTEX, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = vec3(0.0);
    vColor = COLOR;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
