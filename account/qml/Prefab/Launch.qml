import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The page of the very first start. Its two buttons lead nowhere yet: the page moves
// on to the login page by itself.
Item {
    id: view

    LaunchPanel { id: page }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1A2A2D" }
            GradientStop { position: 0.55; color: "#232830" }
            GradientStop { position: 1.0; color: "#1B1F26" }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.28
        spacing: 36
        SpriteImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            height: 220
            source: "Sprite/app_logo"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvanta"
            font.family: "Arial"
            font.pixelSize: 64
            font.bold: true
            color: "#FFFFFF"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "患者专属三维重建，随时随地查看"
            font.family: "Arial"
            font.pixelSize: 30
            color: "#9CA4B3"
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 120 + Device.bottomInset
        spacing: 40
        Repeater {
            model: ["登录", "注册"]
            AbstractButton {
                width: 280
                height: 92
                background: RoundRectGraphic {
                    color: index === 0 ? "#04856F" : "#434B59"
                    cornerArea: 16
                }
                contentItem: Text {
                    text: modelData
                    font.family: "Arial"
                    font.pixelSize: 32
                    color: "#FFFFFF"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
