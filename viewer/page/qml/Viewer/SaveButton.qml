import QtQuick
import QtQuick.Controls.Basic

// The model page's save item of the top bar.
Item {
    width: 100
    height: 88
    AbstractButton {
        anchors.fill: parent
        contentItem: Text {
            text: "保存"
            font.family: "Arial"
            font.pixelSize: 28
            color: "#C9D3E6"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
    }
}
