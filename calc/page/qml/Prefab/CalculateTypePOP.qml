import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The type picker: the six types in a list that snaps to the row in the choice window
// when a drag ends; cancel and choose.
LiverCalculateTypePop {
    id: pop
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 50
    cancelBtn: cancel
    chooseBtn: choose
    choiceWindow: choiceBox
    scroll: typeScroll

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
        id: sheet
        anchors.bottom: parent.bottom
        width: parent.width
        height: 620
        cornerArea: 16
        color: "#242930"

        Item {
            id: cancel
            objectName: "cancelButton"
            x: 30
            y: 30
            width: 160
            height: 72
            RoundRectGraphic {
                anchors.fill: parent
                cornerArea: 16
                color: "#434B59"
            }
            Text {
                anchors.centerIn: parent
                text: "取消"
                color: "#FFFFFF"
                font.family: "Arial"
                font.pixelSize: 30
            }
            AbstractButton {
                anchors.fill: parent
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: cancel.verticalCenter
            text: "计算类型"
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 32
        }
        Item {
            id: choose
            objectName: "chooseButton"
            anchors.right: parent.right
            anchors.rightMargin: 30
            y: 30
            width: 160
            height: 72
            RoundRectGraphic {
                anchors.fill: parent
                cornerArea: 16
                color: "#04856F"
            }
            Text {
                anchors.centerIn: parent
                text: "确定"
                color: "#FFFFFF"
                font.family: "Arial"
                font.pixelSize: 30
            }
            AbstractButton {
                anchors.fill: parent
            }
        }
        RoundRectGraphic {
            id: choiceBox
            x: 30
            y: list.y + 162
            width: parent.width - 60
            height: 100
            cornerArea: 16
            color: Qt.rgba(0.918, 0.945, 0.973, 0.1)
        }
        Flickable {
            id: list
            objectName: "typeList"
            y: 140
            width: parent.width
            height: 424
            contentWidth: width
            contentHeight: 924
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds

            Repeater {
                model: pop.typeNames
                Text {
                    y: 162 + 100 * index
                    width: list.width
                    height: 100
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "#FFFFFF"
                    opacity: index === pop.ChooseIndex ? 1 : 0.45
                    font.family: "Arial"
                    font.pixelSize: 32
                }
            }
        }
    }
    CalculateTypeScroll {
        id: typeScroll
        flickable: list
    }
}
