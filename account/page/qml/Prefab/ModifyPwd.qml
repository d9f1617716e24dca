import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The change of password while signed in.
Item {
    id: view

    ModifyPwd {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        passwordIF: password
        passwordBottom: passwordLine
        retryPasswordIF: retry
        retryPasswordBottom: retryLine
        visiableButton: eye
        retryVisiableButton: retryEye
        modifyPwdBtn: change
        cipherSprite: "Sprite/eye_closed"
        plainSprite: "Sprite/eye_open"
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
            width: parent.width
            text: "8至24位字母和数字，至少含一位数字"
            wrapMode: Text.WordWrap
            font.family: "Arial"
            font.pixelSize: 26
            color: "#6B7380"
        }
        Item { width: 1; height: 30 }
        Item {
            width: parent.width
            height: 96
            AccountField {
                id: password
                objectName: "password"
                width: parent.width - eye.width - 10
                placeholderText: "请输入新密码"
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
                id: retry
                objectName: "retry"
                width: parent.width - retryEye.width - 10
                placeholderText: "请再次输入新密码"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            }
            EyeButton {
                id: retryEye
                objectName: "retryEye"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle { id: retryLine; width: parent.width; height: 2; color: "#BDC4CE" }
        Item { width: 1; height: 80 }
        StepButton {
            id: change
            objectName: "change"
            text: "确定"
            enabled: false
        }
    }
}
