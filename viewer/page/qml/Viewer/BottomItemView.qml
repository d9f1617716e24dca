import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// One item of the model page's bottom bar: its icon over its label, white, at full
// opacity while selected and at 0.4 otherwise.
Item {
    id: item
    property string label
    property string icon
    property bool selected: false
    height: parent ? parent.height : 140

    AbstractButton {
        anchors.fill: parent
        SpriteImage {
            source: item.icon
            color: "#FFFFFF"
            opacity: item.selected ? 1 : 0.4
            width: 56
            height: 56
            anchors.horizontalCenter: parent.horizontalCenter
            y: 22
        }
        Text {
            text: item.label
            color: "#FFFFFF"
            opacity: item.selected ? 1 : 0.4
            font.family: "Arial"
            font.pixelSize: 26
            anchors.horizontalCenter: parent.horizontalCenter
            y: 88
        }
    }
}
