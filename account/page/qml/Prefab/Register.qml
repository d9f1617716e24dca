import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// Registration: phone number and text-message code, the agreement, next step.
Item {
    id: view

    Register {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        agreementToggle: agreement
        phoneIF: phone
        phoneBottomLine: phoneLine
        smsIF: sms
        smsBottomLine: smsLine
        sendSMSBtn: send
        sendSMSText: sendLabel
        nextStepBtn: next
        noVerficationBtn: noCode
        agreementInteractableText: agreementText
        clipShader: "Shaders/round_rect"
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar { id: bar }

    Column {
        id: form
        x: 60
        y: bar.height + 40
        width: parent.width - 120
        spacing: 0

        Text {
            text: "注册账号"
            font.family: "Arial"
            font.pixelSize: 48
            font.bold: true
            color: "#FFFFFF"
        }
        Item { width: 1; height: 80 }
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
        Item { width: 1; height: 40 }
        Item {
            width: parent.width
            height: 96
            AccountField {
                id: sms
                objectName: "sms"
                width: parent.width - send.width - 20
                placeholderText: "请输入验证码"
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
                    text: "发送验证码"
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: "#63FFE4"
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
        Rectangle { id: smsLine; width: parent.width; height: 2; color: "#BDC4CE" }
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
        Item { width: 1; height: 40 }
        Row {
            x: (parent.width - width) / 2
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
}
