import QtQuick

// Drawn where the shader cannot run (the software renderer): the same rectangle.
Rectangle {
    property real _Width: 0
    property real _Height: 0
    property real _Radius: 0
    property real _LineWidth: 0
    property color _Color: "white"
    property color _LineColor: "transparent"
    radius: _Radius
    color: _Color
    border.width: _LineWidth
    border.color: _LineColor
}
