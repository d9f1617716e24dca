import QtQuick
import QtQuick.Controls.Basic

// The account pages of the user's tab: entries that push them by route key.
Column {
    id: entries
    property var tab

    component Entry: AbstractButton {
        id: entry
        property string key
        objectName: "entry" + key
        width: entries.width
        height: 110
        onClicked: entries.tab.open(key, key === "UserInfo" ? { isSetUserInfo: false } : {})
        background: Rectangle { color: entry.down ? "#2B313A" : "transparent" }
        contentItem: Item {
            Text {
                x: 60
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                font.family: "Arial"
                font.pixelSize: 32
                color: "#C9D3E6"
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 60
                anchors.verticalCenter: parent.verticalCenter
                text: ">"
                font.family: "Arial"
                font.pixelSize: 32
                color: "#6B7380"
            }
            Rectangle {
                x: 60
                anchors.bottom: parent.bottom
                width: parent.width - 120
                height: 2
                color: "#3A414D"
            }
        }
    }

    Entry { key: "UserInfo"; text: "个人信息" }
    Entry { key: "Manual"; text: "用户手册" }
    Entry { key: "FeedBack"; text: "建议与反馈" }
    Entry { key: "About"; text: "关于" }
}
