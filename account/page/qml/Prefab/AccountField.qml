import QtQuick
import QtQuick.Controls.Basic

// An input line of the account pages; its underline is a separate item of the page.
TextField {
    height: 96
    leftPadding: 0
    rightPadding: 0
    font.family: "Arial"
    font.pixelSize: 34
    color: "#FFFFFF"
    placeholderTextColor: "#6B7380"
    selectByMouse: true
    inputMethodHints: Qt.ImhNoPredictiveText
    background: Item {}
}
