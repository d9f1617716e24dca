import QtQuick

Item {
    Rectangle { anchors.fill: parent; color: "#232830" }
}
