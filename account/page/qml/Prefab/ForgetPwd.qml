import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// Forgotten password: the phone number of the account.
Item {
    id: view

    ForgetPwd {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        phoneIF: phone
        nextStepBtn: next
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
            text: "忘记密码"
            font.family: "Arial"
            font.pixelSize: 48
            font.bold: true
            color: "#FFFFFF"
        }
        Item { width: 1; height: 20 }
        Text {
            width: parent.width
            text: "请输入注册时使用的手机号，我们将向它发送验证码"
            wrapMode: Text.WordWrap
            font.family: "Arial"
            font.pixelSize: 28
            color: "#9CA4B3"
        }
        Item { width: 1; height: 60 }
        Row {
            width: parent.width
            Text {
                id: prefix
                width: 90
                height: 96
                text: "+86"
                font.family: "Arial"
                font.pixelSize: 34
                color: "#C9D3E6"
                verticalAlignment: Text.AlignVCenter
            }
            AccountField {
                id: phone
                objectName: "phone"
                width: parent.width - prefix.width
                placeholderText: "请输入手机号"
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
            }
        }
        Rectangle { id: phoneLine; width: parent.width; height: 2; color: "#BDC4CE" }
        Item { width: 1; height: 80 }
        StepButton {
            id: next
            objectName: "next"
            text: "下一步"
        }
    }
}
