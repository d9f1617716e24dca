import QtQuick
import Orvanta.Test

Item {
    id: view
    RecordingPanel { id: page }
    Rectangle { anchors.fill: parent; color: "#232830" }
}
