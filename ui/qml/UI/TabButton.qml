import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The button of a bottom tab: icon above its title in a column (padding 10, spacing
// Scale x 5). The icon keeps its preferred 52 units while there is room and shrinks
// towards its minimum of 30 otherwise, and the title (22, shrinking to fit) with it.
AbstractButton {
    id: control
    readonly property real gap: Device.scale * 5
    readonly property real available: height - 20 - gap
    readonly property real share: Math.max(0, Math.min(1, (available - 30) / (52 + 22 - 30)))
    readonly property real imageHeight: available >= 74 ? 52 : 30 + 22 * share
    readonly property real titleHeight: Math.max(0, available - imageHeight)

    SpriteImage {
        objectName: "image"
        x: (control.width - width) / 2
        y: 10
        height: control.imageHeight
        width: height
        opacity: control.down ? 0.7 : 1
    }
    Text {
        objectName: "title"
        x: 10
        y: 10 + control.imageHeight + control.gap
        width: control.width - 20
        height: control.titleHeight
        font.family: "Arial"
        font.pixelSize: 22
        // Shrinks to fit, but not below legibility (it may then reach into the padding).
        fontSizeMode: Text.VerticalFit
        minimumPixelSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: control.down ? 0.7 : 1
    }
}
