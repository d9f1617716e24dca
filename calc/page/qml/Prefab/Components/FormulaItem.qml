import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// One formula of the list: the formula (read-only until edited), the edit button and
// the selection outline.
FormulaItemScript {
    id: item
    height: 100
    formulaInput: input
    editButton: edit
    content: body
    border: outline
    tapArea: tap

    RoundRectGraphic {
        id: body
        anchors.fill: parent
        cornerArea: 16
        color: "#303640"
    }
    TextArea {
        id: input
        objectName: "formulaInput"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: edit.visible ? edit.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height - 8
        verticalAlignment: TextEdit.AlignVCenter
        wrapMode: TextEdit.Wrap
        readOnly: true
        color: "#FFFFFF"
        font.family: "Arial"
        font.pixelSize: 26
        background: Item {}
        onEditingFinished: item.editEnded()
    }
    MouseArea {
        id: tap
        objectName: "tapArea"
        anchors.fill: parent
        anchors.rightMargin: edit.visible ? edit.width : 0
        onClicked: item.tapped()
    }
    AbstractButton {
        id: edit
        objectName: "editButton"
        anchors.right: parent.right
        width: 96
        height: parent.height
        contentItem: Text {
            text: "管理"
            color: "#69D8C6"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: "Arial"
            font.pixelSize: 26
        }
        background: Item {}
        onClicked: item.editClicked()
    }
    RoundRectGraphic {
        id: outline
        anchors.fill: parent
        cornerArea: 16
        color: "transparent"
        lineWidth: 4
        lineColor: "#69D8C6"
        visible: false
    }
}
