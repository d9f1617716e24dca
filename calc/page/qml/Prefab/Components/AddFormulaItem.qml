import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The add row: its label counts the formulas; tapped, it becomes an input.
AddFormulaItem {
    id: row
    height: 100
    background: bg
    label: text
    input: field

    RoundRectGraphic {
        id: bg
        anchors.fill: parent
        cornerArea: 16
        color: "#303640"
    }
    Text {
        id: text
        objectName: "addLabel"
        anchors.centerIn: parent
        color: "#69D8C6"
        font.family: "Arial"
        font.pixelSize: 28
    }
    TextField {
        id: field
        objectName: "addInput"
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        visible: false
        color: "#FFFFFF"
        font.family: "Arial"
        font.pixelSize: 28
        placeholderText: "输入公式，如 体重*2+身高"
        placeholderTextColor: "#6B7380"
        background: Item {}
        onEditingFinished: row.editEnded()
    }
    MouseArea {
        anchors.fill: parent
        enabled: !field.visible
        onClicked: row.tapped()
    }
}
