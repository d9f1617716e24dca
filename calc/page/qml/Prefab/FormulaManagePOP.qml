import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The manage pop-up of a formula: the formula, edit, delete (not for a default
// formula: its lines and entry go) and cancel.
FormulaManagePop {
    id: pop
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 50
    formulaText: formula
    editBtn: edit
    deleteBtn: remove
    cancelBtn: cancel
    splitLine1: line1
    splitLine2: line2

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55
    }
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }
    Column {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        x: 30
        width: parent.width - 60
        spacing: 20

        RoundRectGraphic {
            width: parent.width
            height: entries.height
            cornerArea: 16
            color: "#303640"
            Column {
                id: entries
                width: parent.width
                Text {
                    id: formula
                    objectName: "formulaText"
                    width: parent.width
                    padding: 30
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: "#FFFFFF"
                    opacity: 0.6
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Rectangle {
                    id: line1
                    width: parent.width
                    height: 2
                    color: "#434B59"
                }
                Item {
                    id: edit
                    objectName: "editEntry"
                    width: parent.width
                    height: 100
                    Text {
                        anchors.centerIn: parent
                        text: "编辑"
                        color: "#FFFFFF"
                        font.family: "Arial"
                        font.pixelSize: 32
                    }
                    AbstractButton {
                        anchors.fill: parent
                    }
                }
                Rectangle {
                    id: line2
                    width: parent.width
                    height: 2
                    color: "#434B59"
                }
                Item {
                    id: remove
                    objectName: "deleteEntry"
                    width: parent.width
                    height: 100
                    Text {
                        anchors.centerIn: parent
                        text: "删除"
                        color: "#FF5A5A"
                        font.family: "Arial"
                        font.pixelSize: 32
                    }
                    AbstractButton {
                        anchors.fill: parent
                    }
                }
            }
        }
        Item {
            id: cancel
            objectName: "cancelEntry"
            width: parent.width
            height: 100
            RoundRectGraphic {
                anchors.fill: parent
                cornerArea: 8
                color: "#434B59"
            }
            Text {
                anchors.centerIn: parent
                text: "取消"
                color: "#FFFFFF"
                font.family: "Arial"
                font.pixelSize: 32
            }
            AbstractButton {
                anchors.fill: parent
            }
        }
    }
}
