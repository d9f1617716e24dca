import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Calc

// The prosthesis parameters: the prosthesis tab (the study's prostheses and their
// maker) and the parameter tab (the hip or the knee plan's figures).
OrthopedicsInfo {
    id: root
    prosthesisBtn: prosthesisTab
    parameterBtn: parameterTab
    prosthesisContent: prosthesisCard
    prosthesisList: rows
    parameterContent: hip
    kneeParameterContent: knee
    signIcon: sign
    topTitle: maker

    Rectangle {
        anchors.fill: parent
        color: "#15181C"
    }
    Row {
        id: tabs
        x: 30
        y: 24
        spacing: 20
        Item {
            id: prosthesisTab
            objectName: "prosthesisTab"
            width: 200
            height: 72
            RoundRectGraphic {
                anchors.fill: parent
                cornerArea: 16
                color: "transparent"
            }
            Text {
                anchors.centerIn: parent
                text: "假体信息"
                color: "#FFFFFF"
                font.family: "Arial"
                font.pixelSize: 30
            }
            AbstractButton {
                anchors.fill: parent
            }
        }
        Item {
            id: parameterTab
            objectName: "parameterTab"
            width: 200
            height: 72
            RoundRectGraphic {
                anchors.fill: parent
                cornerArea: 16
                color: "transparent"
            }
            Text {
                anchors.centerIn: parent
                text: "规划参数"
                color: "#FFFFFF"
                font.family: "Arial"
                font.pixelSize: 30
            }
            AbstractButton {
                anchors.fill: parent
            }
        }
    }
    RoundRectGraphic {
        id: prosthesisCard
        objectName: "prosthesisContent"
        x: 30
        y: tabs.y + tabs.height + 24
        width: parent.width - 60
        height: parent.height - y - 30
        cornerArea: 16
        color: "#1F232B"
        lineWidth: 2
        lineColor: "#323843"
        Text {
            x: 24
            y: 24
            text: "厂家"
            color: "#FFFFFF"
            opacity: 0.6
            font.family: "Arial"
            font.pixelSize: 26
        }
        Text {
            id: maker
            objectName: "TopTitle"
            x: 110
            y: 24
            width: parent.width - 134
            elide: Text.ElideRight
            text: "-"
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 26
        }
        Row {
            id: header
            x: 24
            y: 80
            width: parent.width - 48
            height: 50
            Repeater {
                model: [["名称", 0.26], ["型号", 0.24], ["尺寸", 0.16], ["描述", 0.34]]
                Text {
                    width: header.width * modelData[1]
                    height: header.height
                    verticalAlignment: Text.AlignVCenter
                    text: modelData[0]
                    color: "#FFFFFF"
                    opacity: 0.5
                    font.family: "Arial"
                    font.pixelSize: 24
                }
            }
        }
        Flickable {
            y: header.y + header.height
            width: parent.width
            height: parent.height - y - 12
            contentWidth: width
            contentHeight: rows.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Item {
                id: rows
                objectName: "prosthesisList"
                width: parent.width
                height: 0
            }
        }
    }
    HipParameterInfo {
        id: hip
        objectName: "hipParameters"
        x: 30
        y: prosthesisCard.y
        width: prosthesisCard.width
        height: Math.min(hipColumn.height + 40, parent.height - y - 30)
        visible: false
        RoundRectGraphic {
            anchors.fill: parent
            cornerArea: 16
            color: "#1F232B"
            lineWidth: 2
            lineColor: "#323843"
        }
        Column {
            id: hipColumn
            x: 30
            y: 20
            width: parent.width - 60
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 360
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "髋臼杯前倾角"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "HipCupAnteversion"
                    x: 380
                    width: 240
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.HipCupAnteversion
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 360
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "髋臼杯外展角"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "HipCupInclination"
                    x: 380
                    width: 240
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.HipCupInclination
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 360
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "髋臼杯覆盖率"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "HipCupConverage"
                    x: 380
                    width: 240
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.HipCupConverage
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 360
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "髋臼杯旋转中心偏移"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "HipCup2CenterDis"
                    x: 380
                    width: 240
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.HipCup2CenterDis
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 300
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: ""
                    color: "#FFFFFF"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    x: 300
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "术前"
                    color: "#FFFFFF"
                    opacity: 0.6
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    x: 480
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "术后"
                    color: "#FFFFFF"
                    opacity: 0.6
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 300
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "股骨前倾角"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurAnteVersionBefore"
                    x: 300
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurAnteVersionBefore
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurAnteVersionAfter"
                    x: 480
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurAnteVersionAfter
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 300
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "联合偏心距"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurCombinedEccentricityBefore"
                    x: 300
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurCombinedEccentricityBefore
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurCombinedEccentricityAfter"
                    x: 480
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurCombinedEccentricityAfter
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
            Item {
                width: parent.width
                height: 72
                Text {
                    x: 0
                    width: 300
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: "双下肢长度差"
                    color: "#FFFFFF"
                    opacity: 0.7
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurLegLengthDiffBefore"
                    x: 300
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurLegLengthDiffBefore
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
                Text {
                    objectName: "FemurLegLengthDiffAfter"
                    x: 480
                    width: 180
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: hip.FemurLegLengthDiffAfter
                    color: "#69D8C6"
                    opacity: 1
                    font.family: "Arial"
                    font.pixelSize: 26
                }
            }
        }
    }
    KneeParameterInfo {
        id: knee
        objectName: "kneeParameters"
        x: 30
        y: prosthesisCard.y
        width: prosthesisCard.width
        height: parent.height - y - 30
        visible: false
        topContent: kneeHeader
        RoundRectGraphic {
            anchors.fill: parent
            cornerArea: 16
            color: "#1F232B"
            lineWidth: 2
            lineColor: "#323843"
        }
        Flickable {
            anchors.fill: parent
            anchors.margins: 20
            contentWidth: width
            contentHeight: kneeColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: kneeColumn
                x: 10
                width: parent.width - 20
                Row {
                    id: kneeHeader
                    objectName: "topContent"
                    width: parent.width
                    height: 64
                    leftPadding: 30
                    spacing: 12
                    Rectangle {
                        id: sign
                        objectName: "SignIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        radius: 16
                        color: "#69D8C6"
                        visible: false
                        Text {
                            anchors.centerIn: parent
                            text: "!"
                            color: "#15181C"
                            font.family: "Arial"
                            font.pixelSize: 24
                            font.bold: true
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: sign.visible ? "已估算软骨：截骨 +2 mm，总厚度 +4 mm" : "截骨厚度（内侧 / 外侧）"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 24
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "下肢力线角"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text1"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "术前 " + knee.texts[0]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text2"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "术后 " + knee.texts[1]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 64
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "伸直间隙"
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 28
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "股骨远端截骨"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text3"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[2]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text4"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[3]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "胫骨截骨"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text5"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[4]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text6"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[5]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "总厚度"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text7"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[6]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text8"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[7]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 64
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "屈曲间隙"
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 28
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "股骨后髁截骨"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text9"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[8]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text10"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[9]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "胫骨截骨"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text11"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[10]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text12"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[11]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
                Item {
                    width: parent.width
                    height: 72
                    Text {
                        x: 0
                        width: 300
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: "总厚度"
                        color: "#FFFFFF"
                        opacity: 0.7
                        font.family: "Arial"
                        font.pixelSize: 26
                    }
                    Text {
                        objectName: "Text13"
                        x: 300
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[12]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                    Text {
                        objectName: "Text14"
                        x: 480
                        width: 180
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: knee.texts[13]
                        color: "#FFFFFF"
                        opacity: 1
                        font.family: "Arial"
                        font.pixelSize: 26
                        textFormat: Text.StyledText
                    }
                }
            }
        }
    }
}
