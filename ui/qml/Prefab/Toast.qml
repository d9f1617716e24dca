import QtQuick
import Orvanta.UI

// A toast: icon and message in a rounded box. ToastUtil sizes the box to the text and
// swaps the icon for errors and warnings; this icon is the success icon.
ToastContent {
    id: root
    toastIcon: icon
    toastTitle: title
    content: box

    RoundRectGraphic {
        id: box
        width: 244
        height: 110
        color: "#37455C"
        cornerArea: 16

        SpriteImage {
            id: icon
            x: 84
            width: 52
            height: 52
            anchors.verticalCenter: parent.verticalCenter
            source: "Sprite/toast_success"
        }
        Text {
            id: title
            x: icon.x + icon.width + 24
            anchors.verticalCenter: parent.verticalCenter
            font.family: "Arial"
            font.pixelSize: 32
            color: "#FFFFFF"
        }
    }
}
