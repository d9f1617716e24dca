import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// One patient figure of the liver calculator: its name, the input and the unit.
Item {
    width: 340
    height: 100

    RoundRectGraphic {
        anchors.fill: parent
        cornerArea: 16
        color: "#303640"
    }
    Text {
        id: name
        objectName: "name"
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        color: "#FFFFFF"
        opacity: 0.7
        font.family: "Arial"
        font.pixelSize: 28
    }
    TextField {
        objectName: "input"
        anchors.left: name.right
        anchors.leftMargin: 12
        anchors.right: unit.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 80
        horizontalAlignment: TextInput.AlignRight
        color: "#FFFFFF"
        font.family: "Arial"
        font.pixelSize: 32
        placeholderText: "请输入"
        placeholderTextColor: "#6B7380"
        inputMethodHints: Qt.ImhDigitsOnly
        selectByMouse: true
        background: Item {}
    }
    Text {
        id: unit
        objectName: "unit"
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        color: "#FFFFFF"
        opacity: 0.5
        font.family: "Arial"
        font.pixelSize: 26
    }
}
