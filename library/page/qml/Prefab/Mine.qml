import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// The user's own tab: name and account age, then the entries of the user's pages and
// actions.
Item {
    id: view
    property alias configuration: config

    PanelConfiguration { id: config }
    HomePage {
        id: page
        navigationBar: bar
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar {
        id: bar
        bgColor: "#1B1F26"
    }

    Item {
        id: head
        y: bar.height
        width: parent.width
        height: 200
        Text {
            objectName: "NameText"
            x: 60
            y: 40
            width: parent.width - 120
            elide: Text.ElideRight
            font.family: "Arial"
            font.pixelSize: 40
            font.bold: true
            color: "#E6ECF5"
        }
        Text {
            objectName: "UseDayText"
            x: 60
            y: 112
            font.family: "Arial"
            font.pixelSize: 26
            color: "#8C96A8"
        }
    }

    component Entry: Item {
        property alias text: label.text
        property color textColor: "#C9D3E6"
        width: view.width
        height: 104
        AbstractButton {
            id: button
            anchors.fill: parent
            background: Rectangle {
                color: button.down ? "#2C323C" : "transparent"
            }
        }
        Text {
            id: label
            x: 60
            anchors.verticalCenter: parent.verticalCenter
            font.family: "Arial"
            font.pixelSize: 30
            color: parent.textColor
        }
        SpriteImage {
            x: parent.width - 92
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            source: "Sprite/arrow"
        }
        Rectangle {
            x: 60
            y: parent.height - 2
            width: parent.width - 120
            height: 2
            color: "#2C323C"
        }
    }

    Flickable {
        y: head.y + head.height
        width: parent.width
        height: parent.height - y
        contentHeight: entries.height + 40
        clip: true
        Column {
            id: entries
            Entry { objectName: "UserInfoBtn"; text: "个人信息" }
            Entry { objectName: "FeedBackBtn"; text: "意见反馈" }
            Entry { objectName: "ManualBtn"; text: "使用手册" }
            Entry { objectName: "AboutBtn"; text: "关于我们" }
            Entry { objectName: "DownloadAndShareBtn"; text: "下载分享" }
            Entry { objectName: "ClearMemory"; text: "清除缓存" }
            Entry { objectName: "LogoutBtn"; text: "退出登录"; textColor: "#FF7A7A" }
            Entry { objectName: "LogoffBtn"; text: "注销账号"; textColor: "#FF7A7A" }
        }
    }
}
