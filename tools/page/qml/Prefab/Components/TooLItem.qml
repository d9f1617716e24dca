import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One tool of the bar: the selected icon (shown while selected) over the normal one,
// and the label.
FunctionBinder {
    id: item
    required property string label
    required property string activeIcon
    required property string normalIcon

    AbstractButton {
        anchors.fill: parent
        SpriteImage {
            z: 1
            source: item.activeIcon
            width: parent.height * 0.4
            height: width
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.14
        }
        SpriteImage {
            source: item.normalIcon
            width: parent.height * 0.4
            height: width
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.14
        }
        Text {
            text: item.label
            font.family: "Arial"
            font.pixelSize: Math.max(10, parent.height * 0.17)
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.64
        }
    }
}
