import QtQuick
import Orvanta.UI
import Orvanta.Viewer

// The background chooser: white, grey, black.
BackSettingTool {
    id: tool
    objectName: "backSettingTool"
    clipShader: "Shaders/round_rect"
    width: 300
    height: 100

    RoundRectGraphic {
        anchors.fill: parent
        shader: tool.clipShader
        cornerArea: 8
        lineWidth: 2
        lineColor: "#323843"
        color: Qt.rgba(0x1E / 255, 0x22 / 255, 0x29 / 255, 0.6)
    }
    Row {
        anchors.centerIn: parent
        spacing: 14
        Repeater {
            model: [["WhiteItem", "白色", "#F2F2F2"], ["GrayItem", "灰色", "#101317"], ["BlackItem", "黑色", "#000000"]]
            Item {
                id: item
                required property var modelData
                required property int index
                objectName: modelData[0]
                width: 86
                height: 72
                RoundRectGraphic {
                    anchors.fill: parent
                    shader: tool.clipShader
                    cornerArea: 8
                    lineColor: "#69D8C6"
                    lineWidth: tool.choice === item.index ? 2 : 0
                    color: tool.choice === item.index ? Qt.rgba(0x04 / 255, 0x85 / 255, 0x6F / 255, 0.2) : "#2A2C34"
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 30
                        height: 30
                        radius: 15
                        color: item.modelData[2]
                        border.color: "#8A93A3"
                        border.width: 1
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: item.modelData[1]
                        font.family: "Arial"
                        font.pixelSize: 20
                        color: "#C9D3E6"
                    }
                }
                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: tool.choose(item.index)
                }
            }
        }
    }
}
