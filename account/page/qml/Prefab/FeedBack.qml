import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// A suggestion for the makers of the app.
Item {
    id: view

    FeedBack {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        submitBtn: submit
        feedBackTextField: text
        clipShader: "Shaders/round_rect"
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }
    NavigationBar { id: bar }

    Column {
        x: 40
        y: bar.height + 30
        width: parent.width - 80
        spacing: 16

        Rectangle {
            width: parent.width
            height: 520
            radius: 16
            color: "#2B313A"
            ScrollView {
                anchors.fill: parent
                anchors.margins: 24
                TextArea {
                    id: text
                    objectName: "feedback"
                    wrapMode: TextEdit.Wrap
                    font.family: "Arial"
                    font.pixelSize: 32
                    color: "#FFFFFF"
                    placeholderText: "请写下你的建议或遇到的问题"
                    placeholderTextColor: "#6B7380"
                    selectByMouse: true
                    background: Item {}
                }
            }
        }
        Text {
            objectName: "count"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: page.textBytes + "/" + page.maxBytes
            font.family: "Arial"
            font.pixelSize: 24
            color: "#6B7380"
        }
        Item { width: 1; height: 40 }
        StepButton {
            id: submit
            objectName: "submit"
            text: "提交"
        }
    }
}
