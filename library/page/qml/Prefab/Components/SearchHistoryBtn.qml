import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A key of the search history; the label flow sizes it to its text.
AbstractButton {
    id: control
    width: 120
    height: 54
    background: RoundRectGraphic {
        color: control.down ? "#3A4250" : "#2E3440"
        cornerArea: 27
    }
    contentItem: Text {
        font.family: "Arial"
        font.pixelSize: 24
        color: "#C9D3E6"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
