import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// A patient's folder: the patient's studies, with the manage button.
Item {
    id: view

    FolderDetail {
        id: page
        navigationBar: bar
        scrollObject: scroll
        edgeGesture: true
        backButtonTemplate: Component { BackButton {} }
    }
    FolderList {
        id: scroll
        grid: grid
        emptyObject: empty
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar {
        id: bar
        objectName: "topTitle"
        bgColor: "#1B1F26"
    }
    IconButton {
        objectName: "ChooseBtn"
        x: parent.width - 108
        y: bar.height - 88 - 20
        source: "Sprite/manage"
    }
    Item {
        objectName: "ScrollObject"
        y: bar.height
        width: parent.width
        height: parent.height - y
        clip: true
        ScrollGrideVertical {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            tempCell: Component { StudyCell {} }
        }
        EmptyState {
            id: empty
            objectName: "EmptyObject"
            anchors.fill: parent
        }
    }
}
