import QtQuick

// The material of RoundRectGraphic: the rounded-rectangle shader. Its properties are
// the shader's inputs, written by the graphic.
ShaderEffect {
    property real _Width: 0
    property real _Height: 0
    property real _Radius: 0
    property real _LineWidth: 0
    property color _Color: "white"
    property color _LineColor: "transparent"
    fragmentShader: "qrc:/Orvanta/Shaders/round_rect.frag.qsb"
}
