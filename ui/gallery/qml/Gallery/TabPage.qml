import QtQuick
import Orvanta.UI
import Orvanta.Gallery

// A tab page of the bars demo.
Item {
    id: view
    property string caption
    property color tint: "#262C36"
    GalleryPage { }
    Rectangle {
        anchors.fill: parent
        color: view.tint
    }
    Text {
        anchors.centerIn: parent
        text: view.caption
        font.family: "Arial"
        font.pixelSize: 30
        color: "#C9D3E6"
    }
}
