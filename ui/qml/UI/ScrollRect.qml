import QtQuick

// The scroll view of ScrollGrideVertical: vertical only, clipping its content, and
// draggable past both ends for the two pulls.
Flickable {
    objectName: "viewport"
    clip: true
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    contentWidth: width
    pixelAligned: true
}
