import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Viewer

// The edit area of the tissue list: palette, opacity (steps, slider, percentage), hide
// and hide-others. Designed at 670 x 242; OrganizationList sets its size.
Item {
    id: root
    width: 670
    height: 242

    OrganizationInfoContent {
        id: area
        clipShader: "Shaders/round_rect"
    }

    RoundRectGraphic {
        id: contentBack
        objectName: "ContentBack"
        anchors.fill: parent
        shader: area.clipShader
        color: "#13151A"
        cornerArea: 16
        lineColor: Qt.rgba(0xC9 / 255, 0xD3 / 255, 0xE6 / 255, 0.2)
        lineWidth: 4
    }

    Item {
        id: opacityRow
        x: 24
        y: 16
        width: root.width - 48
        height: root.height * 0.4

        Item {
            id: pallet
            objectName: "pallet"
            width: 64
            height: parent.height
            SpriteImage {
                anchors.centerIn: parent
                width: 48
                height: 48
                source: "Sprite/pallet"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: area.palletTap()
            }
        }
        Item {
            id: subtract
            objectName: "subtract"
            x: 80
            width: 56
            height: parent.height
            enabled: area.minusInteractable
            opacity: enabled ? 1 : 0.4
            SpriteImage {
                anchors.centerIn: parent
                width: 36
                height: 36
                source: "Sprite/opacity_minus"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: area.subtractTap()
            }
        }
        Slider {
            id: alphaSlider
            objectName: "alphaSlider"
            x: 144
            width: parent.width - 144 - 56 - 110
            height: parent.height
            from: 0
            to: 1
            value: area.slider
            onMoved: area.sliderMoved(value)
        }
        Item {
            id: plus
            objectName: "plus"
            x: alphaSlider.x + alphaSlider.width + 4
            width: 56
            height: parent.height
            enabled: area.plusInteractable
            opacity: enabled ? 1 : 0.4
            SpriteImage {
                anchors.centerIn: parent
                width: 36
                height: 36
                source: "Sprite/opacity_plus"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: area.plusTap()
            }
        }
        Text {
            id: progressTitle
            objectName: "progressTitle"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: area.progressTitle
            font.family: "Arial"
            font.pixelSize: 28
            color: "#C9D3E6"
        }
    }

    Row {
        id: hideRow
        x: 24
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 38
        Item {
            id: hidenSelfItem
            objectName: "hidenSelfItem"
            width: (root.width - 48 - hideRow.spacing) / 2
            height: width * 80 / 292
            RoundRectGraphic {
                anchors.fill: parent
                shader: area.clipShader
                color: "#13151A"
                cornerArea: 16
                lineColor: Qt.rgba(0xC9 / 255, 0xD3 / 255, 0xE6 / 255, 0.2)
                lineWidth: 4
            }
            Row {
                anchors.centerIn: parent
                spacing: 12
                SpriteImage {
                    id: hiddenSelfIcon
                    objectName: "hiddenSelfIcon"
                    width: 36
                    height: 36
                    anchors.verticalCenter: parent.verticalCenter
                    source: area.hiddenSelfIcon
                }
                Text {
                    id: hiddenSelfTitle
                    objectName: "hiddenSelfTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: area.hiddenSelfTitle
                    font.family: "Arial"
                    font.pixelSize: 26
                    color: "#C9D3E6"
                }
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: area.hideSelfTap()
            }
        }
        Item {
            id: hiddenOtherItem
            objectName: "hiddenOtherItem"
            width: hidenSelfItem.width
            height: width * 80 / 292
            RoundRectGraphic {
                anchors.fill: parent
                shader: area.clipShader
                color: "#13151A"
                cornerArea: 16
                lineColor: Qt.rgba(0xC9 / 255, 0xD3 / 255, 0xE6 / 255, 0.2)
                lineWidth: 4
            }
            Text {
                id: hidenOtherTitle
                objectName: "hidenOtherTitle"
                anchors.centerIn: parent
                text: area.hidenOtherTitle
                font.family: "Arial"
                font.pixelSize: 26
                color: "#C9D3E6"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: area.hideOtherTap()
            }
        }
    }
}
