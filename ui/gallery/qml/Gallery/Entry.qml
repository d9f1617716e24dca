import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A row of the gallery's home page.
AbstractButton {
    id: control
    property string route
    property string subtitle
    width: 670
    height: 132
    background: RoundRectGraphic {
        color: control.down ? "#2F3744" : "#262C36"
        cornerArea: 16
    }
    contentItem: Item {
        Text {
            x: 36
            y: 30
            text: control.text
            font.family: "Arial"
            font.pixelSize: 32
            font.bold: true
            color: "#E6ECF5"
        }
        Text {
            x: 36
            y: 78
            text: control.subtitle
            font.family: "Arial"
            font.pixelSize: 24
            color: "#8C96A8"
        }
        SpriteImage {
            x: parent.width - 80
            y: (parent.height - height) / 2
            width: 40
            height: 40
            rotation: 180
            source: "Sprite/nav_back"
            color: "#8C96A8"
        }
    }
}
