import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The wide rounded button that starts the next step; the page sets its colour.
AbstractButton {
    id: control
    property alias label: caption
    width: parent ? parent.width : 630
    height: 96
    background: RoundRectGraphic {
        color: "#04856F"
        cornerArea: 16
        opacity: control.down ? 0.8 : 1
    }
    contentItem: Text {
        id: caption
        text: control.text
        font.family: "Arial"
        font.pixelSize: 36
        font.bold: true
        color: control.enabled ? "#FFFFFF" : "#B3FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
