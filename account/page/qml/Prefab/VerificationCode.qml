import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The code sent to the phone of a forgotten password.
Item {
    id: view

    VerificationCode {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        phoneText: sentTo
        verificationIF: code
        sendSMSBtn: send
        sendSMSText: sendLabel
        nextStepBtn: next
        noVerficationBtn: noCode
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
            text: "输入验证码"
            font.family: "Arial"
            font.pixelSize: 48
            font.bold: true
            color: "#FFFFFF"
        }
        Item { width: 1; height: 20 }
        Text {
            id: sentTo
            objectName: "sentTo"
            width: parent.width
            wrapMode: Text.WordWrap
            font.family: "Arial"
            font.pixelSize: 28
            color: "#9CA4B3"
        }
        Item { width: 1; height: 60 }
        Item {
            width: parent.width
            height: 96
            AccountField {
                id: code
                objectName: "code"
                width: parent.width - send.width - 20
                placeholderText: "请输入6位验证码"
                validator: RegularExpressionValidator { regularExpression: /\d*/ }
            }
            AbstractButton {
                id: send
                objectName: "sendCode"
                anchors.right: parent.right
                height: parent.height
                width: Math.max(200, sendLabel.implicitWidth + 8)
                contentItem: Text {
                    id: sendLabel
                    text: "重新发送"
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: "#63FFE4"
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle { id: codeLine; width: parent.width; height: 2; color: "#BDC4CE" }
        Item { width: 1; height: 24 }
        LinkButton {
            id: noCode
            objectName: "noCode"
            x: parent.width - width
            text: "收不到验证码？"
        }
        Item { width: 1; height: 56 }
        StepButton {
            id: next
            objectName: "next"
            text: "下一步"
        }
    }
}
