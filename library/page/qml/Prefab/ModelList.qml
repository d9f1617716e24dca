import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// The study list tab: the department strip and the selected department's entries, with
// the search and manage buttons in the top bar.
Item {
    id: view
    property alias configuration: config

    PanelConfiguration { id: config }
    ModelList {
        id: page
        navigationBar: bar
        scrollObject: scroll
        selectTab: strip
    }
    ModelScroll {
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
        objectName: "Nav"
        bgColor: "#1B1F26"
    }
    IconButton {
        objectName: "SearchBtn"
        x: parent.width - 200
        y: bar.height - 88 - 20
        source: "Sprite/search"
    }
    IconButton {
        objectName: "ChooseBtn"
        x: parent.width - 108
        y: bar.height - 88 - 20
        source: "Sprite/manage"
    }
    SelectTabbar {
        id: strip
        objectName: "SelectTab"
        y: bar.height
        width: parent.width
        height: 92
    }
    Item {
        objectName: "ScrollObject"
        y: strip.y + strip.height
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
