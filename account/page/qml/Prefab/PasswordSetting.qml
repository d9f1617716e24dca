import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The new password of a registration or recovery, typed twice.
Item {
    id: view

    PasswordSetting {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        titleText: title
        tipText: tip
        buttonText: submit.label
        passwordIF: password
        passwordBottom: passwordLine
        pwdEnsureIF: ensure
        pwdEnsureBottom: ensureLine
        pwdVisiableBtn: eye
        pwdEnsureVisiableBtn: ensureEye
        cipherSprite: "Sprite/eye_closed"
        plainSprite: "Sprite/eye_open"
        submitBtn: submit
        clipShader: "Shaders/round_rect"
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar { id: bar }

    Column {
        x: 60
        y: bar.height + 40
        width: parent.width - 120

        Text {
            id: title
            objectName: "title"
            font.family: "Arial"
            font.pixelSize: 48
            font.bold: true
            color: "#FFFFFF"
        }
        Item { width: 1; height: 20 }
        Text {
            id: tip
            objectName: "tip"
            width: parent.width
            font.family: "Arial"
            font.pixelSize: 28
            color: "#9CA4B3"
        }
        Item { width: 1; height: 20 }
        Text {
            width: parent.width
            text: "8至24位字母和数字，至少含一位数字"
            wrapMode: Text.WordWrap
            font.family: "Arial"
            font.pixelSize: 26
            color: "#6B7380"
        }
        Item { width: 1; height: 40 }
        Item {
            width: parent.width
            height: 96
            AccountField {
                id: password
                objectName: "password"
                width: parent.width - eye.width - 10
                placeholderText: "请输入密码"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            EyeButton {
                id: eye
                objectName: "eye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle { id: passwordLine; width: parent.width; height: 2; color: "#BDC4CE" }
        Item { width: 1; height: 40 }
        Item {
            width: parent.width
            height: 96
            AccountField {
                id: ensure
                objectName: "ensure"
                width: parent.width - ensureEye.width - 10
                placeholderText: "请再次输入密码"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            EyeButton {
                id: ensureEye
                objectName: "ensureEye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle { id: ensureLine; width: parent.width; height: 2; color: "#BDC4CE" }
        Item { width: 1; height: 80 }
        StepButton {
            id: submit
            objectName: "submit"
        }
    }
}
