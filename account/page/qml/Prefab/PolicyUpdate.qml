import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The privacy-policy dialog: the policy link in its text, disagree and agree. On the
// very first start it asks the user to read the policy; later it says it was updated.
PolicyUpdate {
    id: root
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    agreeBtn: agree
    unAgreeBtn: disagree
    policyInteractableText: policyText

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55
    }
    // Modal: nothing behind the dialog takes touches.
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundRectGraphic {
        id: box
        anchors.centerIn: parent
        width: 600
        height: 540
        color: "#303640"
        cornerArea: 16

        Text {
            id: title
            anchors.top: parent.top
            anchors.topMargin: 44
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.firstRead ? "隐私政策" : "隐私政策更新"
            font.family: "Arial"
            font.pixelSize: 36
            font.bold: true
            color: "#FFFFFF"
        }
        InteractableText {
            id: policyText
            objectName: "policyText"
            anchors.top: title.bottom
            anchors.topMargin: 36
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 48
            anchors.rightMargin: 48
            height: 200
            fontSize: 28
            lineHeight: 1.4
            color: "#C9D3E6"
            text: root.firstRead
                  ? "欢迎使用！请您阅读<a href=policy>《隐私政策》</a>，同意后开始使用。您的账号、检查数据和编辑内容仅用于为您提供服务。"
                  : "我们更新了<a href=policy>《隐私政策》</a>，请您阅读并同意后继续使用。您的账号、检查数据和编辑内容仅用于为您提供服务。"
        }

        Row {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 40
            height: 84
            spacing: 28
            AbstractButton {
                id: disagree
                objectName: "disagree"
                width: (buttons.width - buttons.spacing) / 2
                height: buttons.height
                background: RoundRectGraphic {
                    color: "#434B59"
                    cornerArea: 16
                    opacity: disagree.down ? 0.75 : 1
                }
                contentItem: Text {
                    text: "不同意"
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: "#C9D3E6"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            AbstractButton {
                id: agree
                objectName: "agree"
                width: (buttons.width - buttons.spacing) / 2
                height: buttons.height
                background: RoundRectGraphic {
                    color: "#04856F"
                    cornerArea: 16
                    opacity: agree.down ? 0.75 : 1
                }
                contentItem: Text {
                    text: "同意"
                    font.family: "Arial"
                    font.pixelSize: 30
                    font.bold: true
                    color: "#FFFFFF"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
