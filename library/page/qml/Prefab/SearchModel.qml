import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// The search page: the key field with its clear and cancel buttons, the history of
// keys, and the results by department.
Item {
    id: view

    SearchModel {
        id: page
        scrollObject: scroll
        selectTab: strip
        searchField: submit
        edgeGesture: true
    }
    InputFieldSubmit {
        id: submit
        inputField: field
    }
    SearchResultList {
        id: scroll
        grid: grid
        emptyObject: empty
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    Rectangle {
        id: top
        objectName: "searchTop"
        width: parent.width
        height: Math.max(220, Device.topInset + Device.scale * Device.navigationBarHeight)
        color: "#1B1F26"
        RoundRectGraphic {
            x: 30
            y: parent.height - 96
            width: parent.width - 180
            height: 72
            color: "#2E3440"
            cornerArea: 36
        }
        SpriteImage {
            x: 54
            y: parent.height - 96 + 18
            width: 36
            height: 36
            source: "Sprite/search"
            color: "#8C9198"
        }
        TextField {
            id: field
            objectName: "SearchField"
            x: 100
            y: parent.height - 96
            width: parent.width - 330
            height: 72
            placeholderText: "搜索患者姓名、编号"
            placeholderTextColor: "#6B7485"
            font.family: "Arial"
            font.pixelSize: 28
            color: "#E6ECF5"
            verticalAlignment: TextInput.AlignVCenter
            background: Item {}
        }
        AbstractButton {
            objectName: "ClearBtn"
            x: parent.width - 220
            y: parent.height - 96 + 12
            width: 48
            height: 48
            contentItem: SpriteImage { source: "Sprite/close" }
        }
        AbstractButton {
            objectName: "CancelBtn"
            x: parent.width - 150
            y: parent.height - 96
            width: 150
            height: 72
            contentItem: Text {
                text: "取消"
                font.family: "Arial"
                font.pixelSize: 30
                color: "#C9D3E6"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    Item {
        objectName: "HistoryObject"
        y: top.height
        width: parent.width
        height: parent.height - y
        Text {
            x: 30
            y: 30
            text: "历史搜索"
            font.family: "Arial"
            font.pixelSize: 28
            font.bold: true
            color: "#C9D3E6"
        }
        AbstractButton {
            objectName: "ClearHistoryBtn"
            x: parent.width - 150
            y: 16
            width: 120
            height: 64
            contentItem: Text {
                text: "清空"
                font.family: "Arial"
                font.pixelSize: 26
                color: "#8C96A8"
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
        }
        Item {
            objectName: "HistoryContent"
            y: 80
            width: parent.width
            height: parent.height - y
        }
    }

    Item {
        objectName: "ResultObject"
        y: top.height
        width: parent.width
        height: parent.height - y
        visible: false
        Text {
            objectName: "ResultTopTitle"
            x: 30
            y: 20
            font.family: "Arial"
            font.pixelSize: 26
            color: "#8C96A8"
        }
        SelectTabbar {
            id: strip
            objectName: "SelectTab"
            y: 70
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
                text: "没有找到相关模型"
                anchors.fill: parent
            }
        }
    }
}
