// Text on its node's x-y plane, one line fontSize / 10 units high, aligned on the origin.
import QtQuick
import QtQuick3D

Node {
    id: root

    property string text
    property color textColor: "white"
    property real fontSize: 36
    property int horizontal: 0  // 0 left, 1 centre, 2 right
    property int vertical: 0    // 0 top, 1 middle, 2 bottom

    readonly property real pixelSize: 64
    readonly property real unitsPerPixel: root.fontSize / 10 / metrics.height

    FontMetrics {
        id: metrics
        font: label.font
    }

    Node {
        scale: Qt.vector3d(root.unitsPerPixel, root.unitsPerPixel, root.unitsPerPixel)

        Text {
            id: label
            text: root.text
            color: root.textColor
            font.family: "Arial"
            font.pixelSize: root.pixelSize
            horizontalAlignment: root.horizontal === 1 ? Text.AlignHCenter
                               : root.horizontal === 2 ? Text.AlignRight : Text.AlignLeft
            x: root.horizontal === 1 ? -width / 2 : root.horizontal === 2 ? -width : 0
            y: root.vertical === 1 ? -height / 2 : root.vertical === 2 ? -height : 0
        }
    }
}
