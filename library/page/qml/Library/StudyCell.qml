import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Library

// A study cell of the library lists: cover on its background, title, patient name and
// age, patient id, examination time, the sample mark and the selection mark.
AbstractButton {
    id: control
    width: 750
    height: 250

    ModeItemCell {
        modeNameText: title
        nameAndAgeText: nameAge
        modeIdText: patientId
        timeText: time
        modeImg: cover
        imageBack: coverBack
        selectIcon: select
        defaultSign: sample
    }

    background: Rectangle {
        color: control.down ? "#262C36" : "transparent"
    }
    contentItem: Item {
        SpriteImage {
            id: coverBack
            objectName: "ImageBack"
            x: 30
            y: 25
            width: 260
            height: 200
            preserveAspect: false
        }
        SpriteImage {
            id: cover
            objectName: "ModeImg"
            x: 45
            y: 52
            width: 230
            height: 160
        }
        SpriteImage {
            id: sample
            objectName: "DefaultSign"
            x: 38
            y: 33
            width: 72
            height: 30
            source: "Sprite/defaultSign"
            visible: false
        }
        Text {
            id: title
            objectName: "ModeNameText"
            x: 320
            y: 38
            width: 340
            elide: Text.ElideRight
            font.family: "Arial"
            font.pixelSize: 32
            font.bold: true
            color: "#E6ECF5"
        }
        Text {
            id: nameAge
            objectName: "NameAndAgeText"
            x: 320
            y: 92
            width: 340
            elide: Text.ElideRight
            textFormat: Text.StyledText
            font.family: "Arial"
            font.pixelSize: 26
            color: "#8C96A8"
        }
        Text {
            id: patientId
            objectName: "ModeIdText"
            x: 320
            y: 140
            width: 340
            elide: Text.ElideRight
            font.family: "Arial"
            font.pixelSize: 24
            color: "#8C96A8"
        }
        Text {
            id: time
            objectName: "TimeText"
            x: 320
            y: 182
            font.family: "Arial"
            font.pixelSize: 24
            color: "#6B7485"
        }
        SpriteImage {
            id: select
            objectName: "SelectIcon"
            x: 672
            y: 101
            width: 48
            height: 48
            source: "Sprite/unSelectIcon"
            visible: false
        }
        Rectangle {
            x: 30
            y: parent.height - 2
            width: parent.width - 60
            height: 2
            color: "#2C323C"
        }
    }
}
