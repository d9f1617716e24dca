import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The page of the very first start: the login and registration entries; the page moves
// on to the login page by itself after a while.
Item {
    id: view

    LaunchPanel {
        id: page
        loginButton: login
        registerButton: register
    }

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
        LaunchButton {
            id: login
            objectName: "launchLogin"
            label: "登录"
            color: "#04856F"
        }
        LaunchButton {
            id: register
            objectName: "launchRegister"
            label: "注册"
            color: "#434B59"
        }
    }
}
