import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// The management page: select entries, then delete or share them.
Item {
    id: view

    ModeManage {
        id: page
        navigationBar: bar
        scrollObject: scroll
    }
    ManageList {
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
        objectName: "TopView"
        bgColor: "#1B1F26"
    }
    component TextButton: AbstractButton {
        id: control
        property alias label: text.text
        width: 130
        height: 88
        contentItem: Text {
            id: text
            font.family: "Arial"
            font.pixelSize: 30
            color: control.enabled ? "#C9D3E6" : "#5A6270"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    TextButton {
        objectName: "CancelBtn"
        x: 10
        y: bar.height - 88 - 20
        label: "取消"
    }
    TextButton {
        objectName: "CheckAllBtn"
        x: parent.width - 140
        y: bar.height - 88 - 20
        label: "全选"
    }

    Item {
        objectName: "ScrollObject"
        y: bar.height
        width: parent.width
        height: parent.height - y - actions.height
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

    component Action: Item {
        property alias source: icon.source
        property alias label: text.text
        width: view.width / 2
        height: 140
        AbstractButton {
            anchors.fill: parent
        }
        SpriteImage {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            y: 22
            width: 48
            height: 48
        }
        Text {
            id: text
            anchors.horizontalCenter: parent.horizontalCenter
            y: 80
            font.family: "Arial"
            font.pixelSize: 26
            color: "#C9D3E6"
        }
    }
    Rectangle {
        id: actions
        anchors.bottom: parent.bottom
        width: parent.width
        height: 140 + Device.bottomInset
        color: "#1B1F26"
        Row {
            Action { objectName: "DeleteChooseBtn"; source: "Sprite/delete"; label: "删除" }
            Action { objectName: "ShareChooseBtn"; source: "Sprite/share"; label: "分享" }
        }
    }
}
