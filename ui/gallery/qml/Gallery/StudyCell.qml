import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A row of the list demo: thumbnail, title and detail.
AbstractButton {
    id: control
    width: 750
    height: 200
    background: Rectangle {
        color: control.down ? "#262C36" : "transparent"
    }
    contentItem: Item {
        SpriteImage {
            x: 40
            y: 30
            width: 186
            height: 140
            source: "Sprite/modeCell_Defaut"
        }
        Text {
            objectName: "title"
            x: 256
            y: 52
            font.family: "Arial"
            font.pixelSize: 32
            font.bold: true
            color: "#E6ECF5"
        }
        Text {
            objectName: "detail"
            x: 256
            y: 108
            font.family: "Arial"
            font.pixelSize: 26
            color: "#8C96A8"
        }
        Rectangle {
            x: 40
            y: parent.height - 2
            width: parent.width - 80
            height: 2
            color: "#262C36"
        }
    }
}
