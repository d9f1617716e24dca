import QtQuick
import Orvanta.UI

// The empty-state view of the library lists.
Item {
    property string text: "暂无模型"
    visible: false
    SpriteImage {
        id: image
        anchors.horizontalCenter: parent.horizontalCenter
        y: 160
        width: 240
        height: 200
        source: "Sprite/emptyList"
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: image.bottom
        anchors.topMargin: 30
        text: parent.text
        font.family: "Arial"
        font.pixelSize: 28
        color: "#6B7485"
    }
}
