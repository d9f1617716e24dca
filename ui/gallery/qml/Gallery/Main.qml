import QtQuick
import QtQuick.Window
import Orvanta.UI

// The gallery window: phone-shaped, the design canvas over it, the pages' container in
// the canvas.
Window {
    width: 390
    height: 844
    visible: true
    color: "#1B1F26"
    title: "Orvanta UI gallery"

    DesignCanvas {
        Item {
            objectName: "container"
            anchors.fill: parent
        }
    }
}
