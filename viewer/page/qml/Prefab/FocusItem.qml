import QtQuick
import Orvanta.UI
import Orvanta.Viewer

// A lesion card: numbered marker in the lesion's colour and its figures.
Item {
    id: root
    width: 420
    height: 300

    FocusItem {
        id: item
    }

    RoundRectGraphic {
        anchors.fill: parent
        color: "#1E2229"
        cornerArea: 16
        lineColor: "#323843"
        lineWidth: 2
    }
    Rectangle {
        id: signBtn
        objectName: "signBtn"
        x: 20
        y: 18
        width: 120
        height: 44
        radius: 22
        color: item.markerColor
        Text {
            objectName: "signLabel"
            anchors.centerIn: parent
            text: item.label
            font.family: "Arial"
            font.pixelSize: 24
            font.bold: true
            color: "#FFFFFF"
            style: Text.Outline
            styleColor: "#80000000"
        }
    }
    Grid {
        x: 20
        y: 74
        columns: 2
        columnSpacing: 12
        rowSpacing: 4
        Repeater {
            model: [["体积", item.volume + " cm³", "volume"], ["最大截面积", item.maxSliceArea, "maxSliceArea"],
                ["长径", item.ld, "ld"], ["短径", item.pd, "pd"],
                ["CT最大值", item.cTMax, "cTMax"], ["CT最小值", item.cTMin, "cTMin"],
                ["CT平均值", item.cTAvage, "cTAvage"]]
            Column {
                id: figure
                required property var modelData
                width: 184
                Text {
                    text: figure.modelData[0]
                    font.family: "Arial"
                    font.pixelSize: 17
                    color: "#8A93A3"
                }
                Text {
                    objectName: figure.modelData[2]
                    width: parent.width
                    text: figure.modelData[1]
                    elide: Text.ElideRight
                    font.family: "Arial"
                    font.pixelSize: 21
                    color: "#FFFFFF"
                }
            }
        }
    }
}
