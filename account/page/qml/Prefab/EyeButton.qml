import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI

// Shows or hides a password; the page sets the sprite.
AbstractButton {
    id: control
    width: 72
    height: 72
    contentItem: SpriteImage {
        source: "Sprite/eye_closed"
        opacity: control.down ? 0.6 : 1
    }
}
