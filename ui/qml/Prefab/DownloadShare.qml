import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The app download-and-share dialog: the picture to save, a download button and a
// close button under the box.
DownLoadShare {
    id: root
    downLoadBtn: download
    closeBtn: close
    shareImg: image
    imgBack: back

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.72
    }
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }

    RoundRectGraphic {
        id: back
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -60
        width: 560
        height: 700
        color: "#2B313A"
        cornerArea: 16

        SpriteImage {
            id: image
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40
            width: 480
            height: 480
            source: "Sprite/downloadImg"
        }
        AbstractButton {
            id: download
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 48
            width: 400
            height: 88
            background: RoundRectGraphic {
                color: "#04856F"
                cornerArea: 16
                opacity: download.down ? 0.75 : 1
            }
            contentItem: Text {
                text: "下载"
                font.family: "Arial"
                font.pixelSize: 32
                font.bold: true
                color: "#FFFFFF"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    AbstractButton {
        id: close
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: back.bottom
        anchors.topMargin: 48
        width: 80
        height: 80
        contentItem: SpriteImage {
            source: "Sprite/close"
            opacity: close.down ? 0.6 : 1
        }
    }
}
