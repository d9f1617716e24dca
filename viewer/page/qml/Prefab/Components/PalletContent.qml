import QtQuick
import Orvanta.UI
import Orvanta.Viewer

// The palette panel: its height follows the grid (8 rows + 80).
Item {
    id: root
    property alias pallet: pallet
    width: 750
    height: 80

    Rectangle {
        anchors.fill: parent
        color: "#1E2229"
    }
    Text {
        x: 36
        y: 20
        text: "选择颜色"
        font.family: "Arial"
        font.pixelSize: 28
        color: "#C9D3E6"
    }
    PalletContent {
        id: pallet
        objectName: "pallet"
        x: 36
        y: 70
        width: root.width - 72
        Grid {
            columns: 12
            Repeater {
                model: pallet.buttonCount
                Rectangle {
                    required property int index
                    objectName: "Button" + index
                    width: pallet.cellSize
                    height: pallet.cellSize
                    color: pallet.colors[index]
                    scale: pallet.pressedMask === index + 1 ? 0.9 : 1
                    TapHandler {
                        gesturePolicy: TapHandler.ReleaseWithinBounds
                        onTapped: pallet.tap(parent.index)
                    }
                }
            }
        }
    }
}
