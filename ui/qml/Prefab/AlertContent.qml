import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The two-button alert: a question, cancel on the left, confirm on the right.
AlertContent {
    id: root
    contentBack: box
    alertTitle: title
    comfirmBtn: confirm
    cancelBtn: cancel

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55
    }
    // Modal: nothing behind the alert takes touches.
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundRectGraphic {
        id: box
        width: 520
        height: 320
        color: "#303640"
        cornerArea: 16

        Text {
            id: title
            anchors {
                left: parent.left
                right: parent.right
                top: parent.top
                bottom: buttons.top
                leftMargin: 44
                rightMargin: 44
                topMargin: 24
                bottomMargin: 24
            }
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Arial"
            font.pixelSize: 32
            lineHeight: 1.2
            color: "#FFFFFF"
        }

        Row {
            id: buttons
            anchors {
                left: parent.left
                right: parent.right
                bottom: parent.bottom
                margins: 40
            }
            height: 84
            spacing: 28

            AbstractButton {
                id: cancel
                width: (buttons.width - buttons.spacing) / 2
                height: buttons.height
                background: RoundRectGraphic {
                    color: "#434B59"
                    cornerArea: 16
                    opacity: cancel.down ? 0.75 : 1
                }
                contentItem: Text {
                    text: "取消"
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: "#C9D3E6"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            AbstractButton {
                id: confirm
                width: (buttons.width - buttons.spacing) / 2
                height: buttons.height
                background: RoundRectGraphic {
                    color: "#04856F"
                    cornerArea: 16
                    opacity: confirm.down ? 0.75 : 1
                }
                contentItem: Text {
                    text: "确定"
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
