import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Test

Item {
    id: view
    property alias page: page
    property alias first: first
    property alias second: second
    property alias firstLine: firstLine
    property alias secondLine: secondLine
    RecordingPanel {
        id: page
        navigationBar: bar
        backButtonTemplate: Component {
            AbstractButton { objectName: "back"; width: 60; height: 60 }
        }
    }
    NavigationBar { id: bar }
    Item { id: first; x: 100; y: 300; width: 500; height: 80 }
    Rectangle { id: firstLine; x: 100; y: 380; width: 500; height: 2; color: "#BDC4CE" }
    Item { id: second; x: 100; y: 500; width: 500; height: 80 }
    Rectangle { id: secondLine; x: 100; y: 580; width: 500; height: 2; color: "#BDC4CE" }
}
