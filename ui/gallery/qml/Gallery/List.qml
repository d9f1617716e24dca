import QtQuick
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryList {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
    }
    Rectangle {
        anchors.fill: parent
        color: "#1B1F26"
    }
    ScrollGrideVertical {
        objectName: "list"
        y: bar.height
        width: parent.width
        height: parent.height - bar.height
        tempCell: Component { StudyCell {} }
    }
    NavigationBar {
        id: bar
        bgColor: "#232830"
        Component.onCompleted: SetTitle("复用列表")
    }
}
