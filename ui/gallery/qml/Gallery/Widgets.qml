import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryWidgets {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
    }
    Rectangle {
        anchors.fill: parent
        color: "#1B1F26"
    }
    NavigationBar {
        id: bar
        bgColor: "#232830"
        Component.onCompleted: SetTitle("小组件")
    }
    component Caption: Text {
        font.family: "Arial"
        font.pixelSize: 24
        color: "#8C96A8"
    }
    component Tool: FunctionBinder {
        id: tool
        property string label
        property string icon
        width: 150
        height: 150
        AbstractButton {
            anchors.fill: parent
            // The highlight: shown while the tool is on.
            SpriteImage {
                anchors.fill: parent
                source: "Sprite/tool_selected"
            }
            SpriteImage {
                x: (parent.width - width) / 2
                y: 28
                width: 56
                height: 56
                source: tool.icon
                color: "#C9D3E6"
                // A switched-off tool must not look like one that is merely not selected.
                opacity: parent.enabled ? 1 : 0.3
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 96
                text: tool.label
                font.family: "Arial"
                font.pixelSize: 24
            }
        }
    }
    Column {
        x: 40
        y: bar.height + 30
        spacing: 18
        Caption { text: "FunctionBinder：选中 · 未选中 · 停用" }
        Row {
            spacing: 20
            Repeater {
                model: [{ label: "剖切", state: "选中" }, { label: "测量", state: "未选中" },
                        { label: "分层", state: "停用" }]
                Column {
                    required property var modelData
                    required property int index
                    spacing: 8
                    Tool {
                        label: modelData.label
                        icon: "Sprite/tab_models"
                        Component.onCompleted: {
                            if (index === 0) selected = true
                            if (index === 2) buttonEnabled = false
                        }
                    }
                    Caption {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.state
                    }
                }
            }
        }
        Caption { text: "ColorPanel" }
        ColorPanel {
            width: 670
            height: 200
            Grid {
                columns: 8
                spacing: 14
                Repeater {
                    model: 16
                    AbstractButton {
                        width: 70
                        height: 70
                        RoundRectGraphic {
                            anchors.fill: parent
                            cornerArea: 35
                            lineWidth: 2
                            lineColor: "#3A4250"
                        }
                    }
                }
            }
        }
        Caption { text: "标签流 InitLabelFlow" }
        Item {
            objectName: "flow"
            width: 670
            height: 200
        }
        Caption { text: "图标" }
        Row {
            spacing: 18
            Repeater {
                model: ["Sprite/toast_success", "Sprite/toast_error", "Sprite/toast_warnning",
                        "Sprite/loadingIcon", "Sprite/nav_back", "Sprite/close",
                        "Sprite/tab_models", "Sprite/tab_mine"]
                RoundRectGraphic {
                    required property string modelData
                    width: 68
                    height: 68
                    color: "#262C36"
                    cornerArea: 14
                    SpriteImage {
                        anchors.centerIn: parent
                        width: 48
                        height: 48
                        source: parent.modelData
                    }
                }
            }
        }
        Row {
            spacing: 18
            SpriteImage { width: 200; height: 150; source: "Sprite/modeCell_Defaut" }
            SpriteImage { width: 150; height: 150; source: "Sprite/downloadImg" }
            RoundRectImage { width: 260; height: 150 }
        }
    }
}
