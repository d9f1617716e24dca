import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The login page: account and password with their underlines, the password's
// visibility button, the forgotten-password entry, the login button, the agreement
// with its policy link and the registration link. The page controller wires them.
Item {
    id: view

    Login {
        id: page
        agreementToggle: agreement
        agreementInteractableText: agreementText
        accountIF: account
        accountBottom: accountLine
        passwordIF: password
        passwordBottom: passwordLine
        visiableButton: eye
        cipherSprite: "Sprite/eye_closed"
        plainSprite: "Sprite/eye_open"
        forgetPwdBtn: forget
        loginButton: login
        registerInteractableText: registerText
        clipShader: "Shaders/round_rect"
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }

    Column {
        id: brand
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(120, parent.height * 0.12)
        spacing: 28
        SpriteImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 150
            source: "Sprite/app_logo"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "欢迎登录"
            font.family: "Arial"
            font.pixelSize: 48
            font.bold: true
            color: "#FFFFFF"
        }
    }

    Item {
        id: form
        x: 60
        width: parent.width - 120
        anchors.top: brand.bottom
        anchors.topMargin: 90
        height: 700

        TextField {
            id: account
            objectName: "account"
            width: parent.width
            height: 96
            leftPadding: 0
            rightPadding: 0
            font.family: "Arial"
            font.pixelSize: 34
            color: "#FFFFFF"
            placeholderText: "请输入手机号或账号"
            placeholderTextColor: "#6B7380"
            selectByMouse: true
            inputMethodHints: Qt.ImhNoPredictiveText
            background: Item {}
        }
        Rectangle {
            id: accountLine
            anchors.top: account.bottom
            width: parent.width
            height: 2
            color: "#BDC4CE"
        }

        TextField {
            id: password
            objectName: "password"
            anchors.top: accountLine.bottom
            anchors.topMargin: 40
            width: parent.width - eye.width - 10
            height: 96
            leftPadding: 0
            rightPadding: 0
            font.family: "Arial"
            font.pixelSize: 34
            color: "#FFFFFF"
            placeholderText: "请输入密码"
            placeholderTextColor: "#6B7380"
            echoMode: TextInput.Password
            selectByMouse: true
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            background: Item {}
        }
        AbstractButton {
            id: eye
            objectName: "visibility"
            anchors.right: parent.right
            anchors.verticalCenter: password.verticalCenter
            width: 72
            height: 72
            contentItem: SpriteImage {
                source: "Sprite/eye_closed"
                opacity: eye.down ? 0.6 : 1
            }
        }
        Rectangle {
            id: passwordLine
            anchors.top: password.bottom
            width: parent.width
            height: 2
            color: "#BDC4CE"
        }

        AbstractButton {
            id: forget
            objectName: "forget"
            anchors.top: passwordLine.bottom
            anchors.topMargin: 24
            anchors.right: parent.right
            height: 56
            width: forgetLabel.implicitWidth + 8
            contentItem: Text {
                id: forgetLabel
                text: "忘记密码？"
                font.family: "Arial"
                font.pixelSize: 28
                color: "#9CA4B3"
                opacity: forget.down ? 0.6 : 1
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
        }

        AbstractButton {
            id: login
            objectName: "login"
            anchors.top: forget.bottom
            anchors.topMargin: 56
            width: parent.width
            height: 96
            background: RoundRectGraphic {
                color: "#04856F"
                cornerArea: 16
                opacity: login.down ? 0.8 : 1
            }
            contentItem: Text {
                text: "登录"
                font.family: "Arial"
                font.pixelSize: 36
                font.bold: true
                color: login.enabled ? "#FFFFFF" : "#B3FFFFFF"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Row {
            id: agreementRow
            anchors.top: login.bottom
            anchors.topMargin: 40
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            AbstractButton {
                id: agreement
                objectName: "agreement"
                checkable: true
                width: 40
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                contentItem: Item {
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: agreement.checked ? "#04856F" : "transparent"
                        border.width: agreement.checked ? 0 : 3
                        border.color: "#9CA4B3"
                    }
                    SpriteImage {
                        anchors.fill: parent
                        anchors.margins: 4
                        source: "Sprite/check"
                        visible: agreement.checked
                    }
                }
            }
            InteractableText {
                id: agreementText
                objectName: "agreementText"
                width: 480
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                fontSize: 26
                color: "#9CA4B3"
                text: "我已阅读并同意<a href=policy>《隐私政策》</a>"
            }
        }
    }

    InteractableText {
        id: registerText
        objectName: "registerText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 80 + Device.bottomInset
        width: 480
        height: 44
        fontSize: 28
        horizontalAlignment: Text.AlignHCenter
        color: "#9CA4B3"
        text: "还没有账号？<a href=register>立即注册</a>"
    }
}
