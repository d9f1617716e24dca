import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// Desktop stand-in for the system share sheet: shows the text and copies it.
Window {
    id: root

    required property string shareText
    // Receives the choice: copy() and cancel().
    required property QtObject bridge
    property string statusText: ""

    title: "分享"
    width: 360
    height: 300
    minimumWidth: 240
    minimumHeight: 180
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: "#FFFFFF"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TextArea {
                objectName: "shareTextArea"
                text: root.shareText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
            }
        }

        Label {
            objectName: "statusLabel"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.statusText
            color: "#D9363E"
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                objectName: "cancelButton"
                text: "取消"
                onClicked: root.bridge.cancel()
            }
            Button {
                objectName: "copyButton"
                text: "复制"
                highlighted: true
                onClicked: root.bridge.copy()
            }
        }
    }
}
