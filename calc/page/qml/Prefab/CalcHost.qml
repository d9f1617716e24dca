import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The calculators' host page: the user's liver and orthopaedic studies as tabs and
// the chosen study's panel below.
Item {
    id: view

    CalcHost {
        id: page
        panelArea: area
    }

    Rectangle {
        anchors.fill: parent
        color: "#15181C"
    }
    Text {
        id: title
        x: 30
        y: 30
        text: "临床计算"
        color: "#FFFFFF"
        font.family: "Arial"
        font.pixelSize: 40
        font.bold: true
    }
    Flow {
        id: tabs
        x: 30
        anchors.top: title.bottom
        anchors.topMargin: 20
        width: parent.width - 60
        spacing: 16
        Repeater {
            model: page.studyNames
            AbstractButton {
                objectName: "study" + index
                width: label.implicitWidth + 40
                height: 72
                onClicked: page.openStudy(index)
                background: RoundRectGraphic {
                    cornerArea: 16
                    color: index === page.currentStudy ? "#04856F" : "#303640"
                }
                contentItem: Text {
                    id: label
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "#FFFFFF"
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
        }
    }
    Text {
        anchors.centerIn: parent
        text: page.status
        color: "#FFFFFF"
        opacity: 0.6
        font.family: "Arial"
        font.pixelSize: 28
    }
    Item {
        id: area
        objectName: "panelArea"
        anchors.top: tabs.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
