import QtQuick
import Orvanta.UI
import Orvanta.Viewer

// The tissue list panel: a vertical scroll view whose content holds the rows and the
// edit area. The page hands the tissue controllers to `list`.
Item {
    id: root
    property alias list: list
    width: 750
    height: 560

    Rectangle {
        anchors.fill: parent
        color: "#1E2229"
        opacity: 0.92
    }
    Flickable {
        id: scroll
        objectName: "organizationScroll"
        anchors.fill: parent
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        Item {
            id: scrollContent
            width: scroll.width
        }
    }
    OrganizationList {
        id: list
        objectName: "organizationList"
        viewport: scroll
        content: scrollContent
    }
}
