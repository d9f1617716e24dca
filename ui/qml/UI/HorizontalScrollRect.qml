import QtQuick

// The scroll view of SelectTabbar: horizontal only, clipping its content.
Flickable {
    objectName: "viewport"
    clip: true
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    contentHeight: height
}
