import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// About the app: name, version and the two agreements.
Item {
    id: view

    About {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        serverProtocolBtn: service
        privacyProtocolBtn: privacy
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar { id: bar }

    component Entry: AbstractButton {
        id: entry
        width: parent.width
        height: 110
        background: Rectangle { color: entry.down ? "#2B313A" : "transparent" }
        contentItem: Item {
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font.family: "Arial"
                font.pixelSize: 32
                color: "#C9D3E6"
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: ">"
                font.family: "Arial"
                font.pixelSize: 32
                color: "#6B7380"
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: "#3A414D" }
        }
    }

    Column {
        x: 60
        y: bar.height + 60
        width: parent.width - 120

        SpriteImage {
            x: (parent.width - width) / 2
            width: 150
            height: 150
            source: "Sprite/app_logo"
        }
        Item { width: 1; height: 24 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Orvanta"
            font.family: "Arial"
            font.pixelSize: 40
            font.bold: true
            color: "#FFFFFF"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "三维重建模型浏览"
            font.family: "Arial"
            font.pixelSize: 28
            color: "#9CA4B3"
        }
        Item { width: 1; height: 80 }
        Entry { id: service; objectName: "serviceAgreement"; text: "软件许可及服务协议" }
        Entry { id: privacy; objectName: "privacyPolicy"; text: "隐私政策" }
    }
}
