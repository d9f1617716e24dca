import QtQuick
import QtQuick.Controls.Basic

// The account pages of the user's tab: a list of entries that push them by route key.
Column {
    id: entries
    property var tab

    Repeater {
        model: [
            { key: "UserInfo", title: "个人信息" },
            { key: "Manual", title: "用户手册" },
            { key: "FeedBack", title: "建议与反馈" },
            { key: "About", title: "关于" }
        ]
        delegate: AbstractButton {
            id: entry
            objectName: "entry" + modelData.key
            width: entries.width
            height: 110
            onClicked: entries.tab.open(modelData.key,
                                        modelData.key === "UserInfo" ? { isSetUserInfo: false } : {})
            background: Rectangle { color: entry.down ? "#2B313A" : "transparent" }
            contentItem: Item {
                Text {
                    x: 60
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.title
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
    }
}
