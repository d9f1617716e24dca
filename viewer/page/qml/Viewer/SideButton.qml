import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A round button of the model page's right column: an icon over a short label.
Item {
    id: item
    property string icon
    property string label
    property color labelColor: "#FFFFFF"
    width: 120
    height: 120

    AbstractButton {
        anchors.fill: parent
        background: RoundRectGraphic {
            color: Qt.rgba(0x1E / 255, 0x22 / 255, 0x29 / 255, 0.7)
            cornerArea: 20
        }
        SpriteImage {
            source: item.icon
            color: item.labelColor
            width: 52
            height: 52
            anchors.horizontalCenter: parent.horizontalCenter
            y: item.label.length > 0 ? 16 : (item.height - height) / 2
        }
        Text {
            visible: item.label.length > 0
            text: item.label
            color: item.labelColor
            font.family: "Arial"
            font.pixelSize: 24
            anchors.horizontalCenter: parent.horizontalCenter
            y: 76
        }
    }
}
