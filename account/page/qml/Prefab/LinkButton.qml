import QtQuick
import QtQuick.Controls.Basic

// A plain text button ("收不到验证码？").
AbstractButton {
    id: control
    property color textColor: "#9CA4B3"
    height: 56
    width: caption.implicitWidth + 8
    contentItem: Text {
        id: caption
        text: control.text
        font.family: "Arial"
        font.pixelSize: 28
        color: control.textColor
        opacity: control.down ? 0.6 : 1
        verticalAlignment: Text.AlignVCenter
    }
}
