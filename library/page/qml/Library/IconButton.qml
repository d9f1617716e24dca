import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A square icon button of the top bars.
AbstractButton {
    id: control
    property alias source: icon.source
    width: 88
    height: 88
    contentItem: Item {
        SpriteImage {
            id: icon
            anchors.centerIn: parent
            width: 44
            height: 44
            opacity: control.down ? 0.6 : 1
        }
    }
}
