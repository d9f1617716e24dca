// Clip-box faces and the clip plane: texture coordinates across the face.
VARYING vec2 vUV;

void MAIN()
{
    vUV = UV0;
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
