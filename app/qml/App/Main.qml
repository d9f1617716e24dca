import QtQuick
import QtQuick.Window

// The app window, phone-shaped and resizable. Everything inside is laid out on the
// 750-unit design canvas, scaled to the window width: the pages go into "Root", the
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

    Item {
        id: canvas
        objectName: "canvas"
        width: 750
        height: window.height * 750 / Math.max(1, window.width)
        scale: window.width / 750
        transformOrigin: Item.TopLeft

        Item {
            id: pages
            objectName: "Root"
            anchors.fill: parent
        }
    }
}
