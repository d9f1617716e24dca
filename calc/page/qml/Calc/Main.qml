import QtQuick
import QtQuick.Window
import Orvanta.UI

// The calculators' window: phone-shaped, the design canvas over it, the pages'
// container in the canvas.
Window {
    width: 390
    height: 844
    visible: true
    color: "#15181C"
    title: "Orvanta calculators"

    DesignCanvas {
        Item {
            objectName: "container"
            anchors.fill: parent
        }
    }
}
