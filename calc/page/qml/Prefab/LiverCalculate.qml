import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The liver volume calculator: the type button (opens the picker), the inputs of the
// type's figures, the formula list, the calculate button and the result row.
LiverCalculateView {
    id: root
    typeButton: typeBtn
    parameterArea: params
    formulaArea: formulas
    resultRow: result
    calculateButton: calc

    Rectangle {
        anchors.fill: parent
        color: "#1A1D23"
    }

    // A new result is scrolled into view once the row has its height.
    onResultTextChanged: Qt.callLater(revealResult)
    function revealResult() {
        const bottom = column.y + result.y + result.height + 30
        if (bottom > scroll.contentY + scroll.height)
            scroll.contentY = Math.min(bottom - scroll.height, Math.max(0, scroll.contentHeight - scroll.height))
    }

    Flickable {
        id: scroll
        objectName: "calcScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 60
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 30
            y: 30
            width: scroll.width - 60
            spacing: 24

            Text {
                text: "计算类型"
                color: "#FFFFFF"
                opacity: 0.6
                font.family: "Arial"
                font.pixelSize: 26
            }
            Item {
                id: typeBtn
                objectName: "typeButton"
                width: parent.width
                height: 96
                RoundRectGraphic {
                    anchors.fill: parent
                    cornerArea: 16
                    color: "#242930"
                }
                Text {
                    x: 30
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#FFFFFF"
                    font.family: "Arial"
                    font.pixelSize: 32
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: "切换"
                    color: "#69D8C6"
                    font.family: "Arial"
                    font.pixelSize: 28
                }
                AbstractButton {
                    anchors.fill: parent
                }
            }
            Text {
                text: "患者参数"
                color: "#FFFFFF"
                opacity: 0.6
                font.family: "Arial"
                font.pixelSize: 26
            }
            Item {
                id: params
                objectName: "parameterArea"
                width: parent.width
                height: 100
            }
            Text {
                text: "计算公式"
                color: "#FFFFFF"
                opacity: 0.6
                font.family: "Arial"
                font.pixelSize: 26
            }
            Item {
                id: formulas
                objectName: "formulaArea"
                width: parent.width
                height: 118
            }
            Item {
                id: calc
                objectName: "calculateButton"
                width: parent.width
                height: 96
                RoundRectGraphic {
                    anchors.fill: parent
                    cornerArea: 16
                    color: "#04856F"
                }
                Text {
                    anchors.centerIn: parent
                    text: "计算"
                    color: "#FFFFFF"
                    font.family: "Arial"
                    font.pixelSize: 34
                }
                AbstractButton {
                    anchors.fill: parent
                }
            }
            Item {
                id: result
                objectName: "resultRow"
                width: parent.width
                height: 0
                clip: true
                RoundRectGraphic {
                    anchors.fill: parent
                    cornerArea: 16
                    color: "#242930"
                }
                Text {
                    x: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: "计算结果"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 30
                }
                Text {
                    objectName: "value"
                    anchors.right: parent.right
                    anchors.rightMargin: 30
                    anchors.verticalCenter: parent.verticalCenter
                    color: "#69D8C6"
                    font.family: "Arial"
                    font.pixelSize: 40
                    font.bold: true
                }
            }
        }
    }
}
