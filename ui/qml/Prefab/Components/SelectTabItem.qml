import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// A department filter button: the label, and under it the indicator bar that takes the
// selected colour ("#63FFE4") and is transparent otherwise.
AbstractButton {
    id: control
    width: 200
    height: 92
    contentItem: Text {
        font.family: "Arial"
        font.pixelSize: 28
        color: "#9CA4B3"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: control.down ? 0.7 : 1
    }
    background: Item {
        RoundRectGraphic {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            width: 40
            height: 6
            cornerArea: 3
            color: "transparent"
        }
    }
}
