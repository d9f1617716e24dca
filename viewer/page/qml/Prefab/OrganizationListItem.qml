import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Viewer

// A row of the tissue list: colour marker, name (pencil to rename), volume, eye, and the
// edit button of the chosen row. OrganizationList places it and drives the controller.
Item {
    id: root
    width: 710
    height: 100

    OrganizationCell {
        id: cell
        titleBox: title
    }

    SpriteImage {
        objectName: "back"
        anchors.fill: parent
        source: cell.chosen ? "Sprite/tissueBack_select" : "Sprite/tissueBack_normal"
    }
    TapHandler {
        objectName: "cellArea"
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: cell.tap()
    }

    Rectangle {
        id: signImg
        objectName: "signImg"
        x: 28
        width: 26
        height: 26
        radius: 13
        anchors.verticalCenter: parent.verticalCenter
        color: cell.markerColor
        visible: cell.hasMarker && !cell.chosen
    }
    Text {
        id: title
        objectName: "title"
        x: 72
        y: 12
        width: 330
        height: 44
        text: cell.title
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.family: "Arial"
        font.pixelSize: 28
        color: "#FFFFFF"
        visible: !cell.editing
    }
    Text {
        id: volume
        objectName: "volume"
        x: 72
        y: 58
        text: cell.volume
        font.family: "Arial"
        font.pixelSize: 22
        color: "#8A93A3"
    }
    Item {
        id: nameEdit
        objectName: "nameEdit"
        x: Math.min(cell.pencilX, root.width - 250)
        y: 34 - height / 2
        width: 44
        height: 44
        visible: !cell.editing && cell.pencilX > 0
        SpriteImage {
            anchors.centerIn: parent
            width: 30
            height: 30
            source: "Sprite/name_edit"
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: cell.pencilTap()
        }
    }

    Item {
        id: nameEditView
        objectName: "nameEditView"
        x: 64
        y: 8
        width: root.width - 300
        height: 52
        visible: cell.editing
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "#2A2C34"
            border.color: "#69D8C6"
            border.width: 2
        }
        TextField {
            id: nameInput
            objectName: "nameInput"
            x: 8
            width: parent.width - 190
            height: parent.height
            text: cell.inputText
            maximumLength: 20
            font.family: "Arial"
            font.pixelSize: 26
            color: "#FFFFFF"
            background: Item {}
            onTextEdited: cell.inputChanged(text)
            onAccepted: cell.confirmName(text)
        }
        Text {
            id: inputTotalSign
            objectName: "inputTotalSign"
            anchors.right: confirm.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: cell.counter
            font.family: "Arial"
            font.pixelSize: 22
            color: "#8A93A3"
        }
        Rectangle {
            id: confirm
            objectName: "nameConfirm"
            anchors.right: parent.right
            width: 96
            height: parent.height
            radius: 8
            color: "#04856F"
            Text {
                anchors.centerIn: parent
                text: "确定"
                font.family: "Arial"
                font.pixelSize: 24
                color: "#FFFFFF"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: cell.confirmName(nameInput.text)
            }
        }
    }

    Item {
        id: rightContent
        objectName: "rightContent"
        anchors.right: parent.right
        width: 200
        height: parent.height
        Item {
            id: editBtn
            objectName: "editBtn"
            x: 10
            width: 90
            height: parent.height
            visible: cell.chosen
            SpriteImage {
                anchors.centerIn: parent
                width: 40
                height: 40
                source: "Sprite/edit_open"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: cell.editTap()
            }
        }
        Item {
            id: isShowImg
            objectName: "isShowImg"
            x: 104
            width: 90
            height: parent.height
            SpriteImage {
                anchors.centerIn: parent
                width: 44
                height: 44
                source: cell.shown ? "Sprite/show" : "Sprite/hide"
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: cell.eyeTap()
            }
        }
    }
}
