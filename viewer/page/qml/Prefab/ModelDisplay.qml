import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Engine.Quick
import Orvanta.Tools
import Orvanta.Viewer

// The model display page: the model on the whole page, the patient lines, the right
// column (background, tools, reset), the panels above the bottom bar, the tool bar and
// the layer slider; the full-screen switch stays when the rest hides.
Item {
    id: view

    ModelDisplay {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        sceneView: scene
        userInfoText: info
        fullScreenObject: fullScreenSwitch
        restorationObject: reset
        bottomContent: bottom
        contentObject: content
        body: bodyArea
        panelArea: panels
        rankView: rank
        backTool: backToolButton
        toolBox: toolBoxButton
        toolBoxView: toolView
        rightBack: rightBackdrop
    }

    SceneView {
        id: scene
        objectName: "sceneView"
        anchors.fill: parent
    }

    NavigationBar {
        id: bar
        objectName: "topTitle"
        bgColor: Qt.rgba(0x1B / 255, 0x1F / 255, 0x26 / 255, 0.85)
    }

    Item {
        id: content
        objectName: "ContentObject"
        anchors.fill: parent

        RoundRectGraphic {
            id: rightBackdrop
            objectName: "RightBack"
            x: 24
            y: bar.height + 20
            width: info.implicitWidth + 40
            height: info.implicitHeight + 32
            color: Qt.rgba(0x45 / 255, 0x50 / 255, 0x66 / 255, 0)
            cornerArea: 94
        }
        Text {
            id: info
            objectName: "UserInfoText"
            x: rightBackdrop.x + 20
            y: rightBackdrop.y + 16
            width: Math.min(implicitWidth, parent.width - 220)
            color: "#FFFFFF"
            font.family: "Arial"
            font.pixelSize: 26
            lineHeight: 1.2
        }

        Column {
            objectName: "rightColumn"
            x: parent.width - 24 - 120
            y: bar.height + 120
            spacing: 20
            SideButton {
                id: backToolButton
                objectName: "BackTool"
                icon: "Sprite/BackgroundChange_normal"
                label: "背景"
            }
            SideButton {
                id: toolBoxButton
                objectName: "ToolBox"
                icon: "Sprite/ToolBox_normal"
                label: "工具"
            }
            SideButton {
                id: reset
                objectName: "RestorationObject"
                icon: "Sprite/restoration"
                label: "复位"
            }
        }

        Item {
            id: panels
            objectName: "panels"
            anchors.fill: parent
            anchors.bottomMargin: 0
        }

        // A finger-down outside the palette closes it.
        Item {
            objectName: "palletCatcher"
            visible: false
            width: parent.width
            height: parent.height
            z: 1
            TapHandler { onPressedChanged: if (pressed) page.closePallet() }
        }

        Item {
            id: rank
            objectName: "RankView"
            visible: false
            x: 40
            width: parent.width - 80
            height: 100
            y: toolView.y - height - 20
            RoundRectGraphic {
                anchors.fill: parent
                color: Qt.rgba(0x1E / 255, 0x22 / 255, 0x29 / 255, 0.7)
                cornerArea: 16
            }
            Slider {
                objectName: "rankSlider"
                anchors.fill: parent
                anchors.margins: 20
                from: 0
                to: 1
                value: page.rankValue
                onMoved: page.rankValue = value
            }
        }

        ToolView {
            id: toolView
            objectName: "ToolBoxView"
            visible: false
            x: 20
            width: parent.width - 40
            height: 168
            y: parent.height - height - 20
            toolScroll: toolScroll
            RoundRectGraphic {
                anchors.fill: parent
                color: Qt.rgba(0x1E / 255, 0x22 / 255, 0x29 / 255, 0.8)
                lineWidth: 2
                lineColor: "#323843"
                cornerArea: 8
            }
            Flickable {
                id: toolScroll
                anchors.fill: parent
                flickableDirection: Flickable.HorizontalFlick
                clip: true
            }
        }

        Item {
            id: bottom
            objectName: "BottomContent"
            width: parent.width
            height: 140
            y: parent.height - height
            Rectangle {
                anchors.fill: parent
                color: "#1E2229"
                opacity: 0.92
            }
            Row {
                objectName: "bottomRow"
                anchors.fill: parent
            }
        }
    }

    SideButton {
        id: fullScreenSwitch
        objectName: "FullScreenObject"
        property bool fullScreen: false
        x: parent.width - 24 - width
        y: fullScreen ? parent.height - height - 30 : bar.height + 0
        height: 100
        icon: fullScreen ? "Sprite/fullscreen_exit" : "Sprite/fullscreen"
        label: fullScreen ? "" : "全屏"
    }

    Item {
        id: bodyArea
        objectName: "Body"
        anchors.fill: parent
    }
}
