import QtQuick
import Orvanta.UI
import Orvanta.Viewer

// The lesion strip: cards side by side in a horizontal scroll view.
Item {
    id: root
    property alias strip: focusContent
    width: 750
    height: 320

    Flickable {
        id: scroll
        objectName: "focusScroll"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentHeight: height
        Item {
            id: scrollContent
            x: 16
            width: scroll.width
            height: scroll.height
        }
    }
    ModeFocusContent {
        id: focusContent
        objectName: "focusContent"
        viewport: scroll
        content: scrollContent
    }
}
