import QtQuick
import QtQuick.Window
import Orvanta.UI

// The app window, phone-shaped and resizable. Everything inside is laid out on the
// 750-unit design canvas, which fits the window both ways (a centred column on a wide
// window, the rest in the pages' background colour): the pages go into "Root", the
// session's toasts and alerts into the canvas above them.
Window {
    id: window
    width: 390
    height: 844
    minimumWidth: 240
    minimumHeight: 400
    visible: true
    color: "#232830"
    title: "Orvanta"

    DesignCanvas {
        id: canvas
        objectName: "canvas"

        Item {
            id: pages
            objectName: "Root"
            anchors.fill: parent
        }
    }
}
