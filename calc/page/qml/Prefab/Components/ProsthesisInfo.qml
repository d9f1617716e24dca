import QtQuick

// One prosthesis: name, type, size and description.
Item {
    height: 120

    Row {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        Text {
            objectName: "name"
            width: parent.width * 0.26
            height: parent.height
            rightPadding: 8
            clip: true
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 26
        }
        Text {
            objectName: "type"
            width: parent.width * 0.24
            height: parent.height
            rightPadding: 8
            clip: true
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 26
        }
        Text {
            objectName: "size"
            width: parent.width * 0.16
            height: parent.height
            rightPadding: 8
            clip: true
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WrapAnywhere
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 26
        }
        Text {
            objectName: "description"
            width: parent.width * 0.34
            height: parent.height
            rightPadding: 8
            clip: true
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: "#FFFFFF"
            opacity: 0.8
            font.family: "Arial"
            font.pixelSize: 24
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 24
        width: parent.width - 48
        height: 1
        color: "#323843"
    }
}
