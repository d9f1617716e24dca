import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A label of the flow demo (sized by InitLabelFlow).
AbstractButton {
    id: control
    background: RoundRectGraphic {
        color: control.down ? "#343C48" : "#2B313A"
        cornerArea: 32
    }
    contentItem: Text {
        font.family: "Arial"
        font.pixelSize: 26
        color: "#C9D3E6"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
