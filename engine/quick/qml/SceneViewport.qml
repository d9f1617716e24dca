// The 3D view of a SceneView. The bridge parents the mirrored nodes to `scene` and drives
// the cameras and the clear colour.
import QtQuick
import QtQuick3D

View3D {
    id: view

    property color clearColor: "black"
    property bool orthographicMode: false
    property alias perspectiveCamera: perspective
    property alias orthographicCamera: orthographic

    camera: orthographicMode ? orthographic : perspective
    environment: SceneEnvironment {
        backgroundMode: SceneEnvironment.Color
        clearColor: view.clearColor
        antialiasingMode: SceneEnvironment.NoAA
        tonemapMode: SceneEnvironment.TonemapModeNone
    }

    PerspectiveCamera {
        id: perspective
    }
    OrthographicCamera {
        id: orthographic
    }
}
