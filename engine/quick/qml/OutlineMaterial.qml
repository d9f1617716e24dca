// The highlight shell: drawn with the outward faces culled so that only a rim around the
// silhouette stays visible (see shaders/outline.vert).
import QtQuick
import QtQuick3D

CustomMaterial {
    shadingMode: CustomMaterial.Unshaded
    cullMode: Material.FrontFaceCulling
    vertexShader: "../shaders/outline.vert"
    fragmentShader: "../shaders/outline.frag"

    property vector4d outlineColor: Qt.vector4d(0.41176, 0.84706, 0.77647, 1)
    property real outlineWidth: 0
    property real outlineDirection: 1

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
