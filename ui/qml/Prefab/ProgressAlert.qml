import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The progress dialog: a title ("模型加载 0%"), a track with its fill and a cancel
// button. The caller drives it.
ProgressAlertContent {
    id: root
    contentObject: box
    cancelObject: cancel
    progressBack: track
    progressValue: fill

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55
    }
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundRectGraphic {
        id: box
        width: 520
        height: 330
        color: "#303640"
        cornerArea: 16

        Text {
            id: title
            anchors.horizontalCenter: parent.horizontalCenter
            y: parent.height * 0.16
            font.family: "Arial"
            font.pixelSize: 32
            color: "#FFFFFF"
        }
        RoundRectGraphic {
            id: track
            x: 56
            y: parent.height * 0.42
            width: parent.width - 112
            height: 16
            color: "#232830"
            cornerArea: 16

            RoundRectGraphic {
                id: fill
                width: 0
                height: parent.height
                color: "#04856F"
                cornerArea: 16
            }
        }
        AbstractButton {
            id: cancel
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            width: 240
            height: 80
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
    }
}
