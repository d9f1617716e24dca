// Tissue surfaces (and, with line.vert, fibre lines): see shaders/tissue.frag.
import QtQuick
import QtQuick3D

CustomMaterial {
    shadingMode: CustomMaterial.Unshaded
    cullMode: Material.NoCulling
    vertexShader: "../shaders/tissue.vert"
    fragmentShader: "../shaders/tissue.frag"

    property vector4d baseColor: Qt.vector4d(1, 1, 1, 1)
    property real alpha: 1
    property bool blended: false
    property bool premultiply: false
    property bool useVertexColors: true
    property bool normalShading: false
    property real ambient: 0.35
    // Solid cuts: back faces a clip plane exposes draw as the cut surface.
    property bool capCuts: false
    property bool frontOutward: true
    property real capShade: 0.8

    property vector4d clipPlane: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneTop: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneBottom: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneLeft: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneRight: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneFront: Qt.vector4d(0, 0, 0, 0)
    property vector4d clipPlaneBack: Qt.vector4d(0, 0, 0, 0)
    property bool clipPlaneOn: false
    property bool clipPlaneTopOn: false
    property bool clipPlaneBottomOn: false
    property bool clipPlaneLeftOn: false
    property bool clipPlaneRightOn: false
    property bool clipPlaneFrontOn: false
    property bool clipPlaneBackOn: false
}
