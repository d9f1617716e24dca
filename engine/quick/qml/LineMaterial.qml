// Fibres: the tissue material without normals; lineWidth is in pixels where the GL
// implementation draws wide lines.
TissueMaterial {
    vertexShader: "../shaders/line.vert"
}
