import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A button of the launch page.
AbstractButton {
    id: button
    property string label
    property color color
    width: 280
    height: 92
    background: RoundRectGraphic {
        color: button.color
        cornerArea: 16
        opacity: button.down ? 0.8 : 1
    }
    contentItem: Text {
        text: button.label
        font.family: "Arial"
        font.pixelSize: 32
        color: "#FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
