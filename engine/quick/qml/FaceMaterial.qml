// Clip-box faces and the clip plane: see shaders/face.frag.
import QtQuick
import QtQuick3D

CustomMaterial {
    shadingMode: CustomMaterial.Unshaded
    cullMode: Material.NoCulling
    vertexShader: "../shaders/face.vert"
    fragmentShader: "../shaders/face.frag"

    property vector4d fillColor: Qt.vector4d(1, 1, 1, 1)
    property real alpha: 1
    property vector4d strokeColor: Qt.vector4d(0, 0, 0, 1)
    property real strokeWidth: 0
    property bool blended: false
    property bool premultiply: false
}
