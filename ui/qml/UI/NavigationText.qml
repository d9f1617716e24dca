import QtQuick

// A title or label the navigation bar creates itself; in the middle it spans the
// middle area (set by the bar).
Text {
    font.family: "Arial"
    font.pixelSize: 36
    color: "#C9D3E6"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
