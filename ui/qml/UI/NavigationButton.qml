import QtQuick
import QtQuick.Controls.Basic

// A text button the navigation bar creates itself ("保存", "跳过").
AbstractButton {
    id: control
    implicitWidth: Math.max(label.implicitWidth + 16, 60)
    implicitHeight: 72
    font.family: "Arial"
    font.pixelSize: 30
    contentItem: Text {
        id: label
        text: control.text
        font: control.font
        color: control.enabled ? "#63FFE4" : "#8C9198"
        opacity: control.down ? 0.6 : 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
