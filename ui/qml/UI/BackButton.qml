import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// The pages' back button: a chevron in the navigation bar's left area.
AbstractButton {
    id: control
    implicitWidth: 60
    implicitHeight: 72
    contentItem: SpriteImage {
        source: "Sprite/nav_back"
        opacity: control.down ? 0.6 : 1
    }
}
