import QtQuick
import QtQuick.Pdf
import Orvanta.UI
import Orvanta.Account

// The user manual in a PDF viewer. The viewer's first scale fits the first page to the
// width; the page then fixes the zoom there.
Item {
    id: view

    Manual {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        pDFView: viewer
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }

    PdfDocument {
        id: manual
        source: "qrc:/Orvanta/Manual/manual.pdf"
    }

    PdfMultiPageView {
        id: viewer
        objectName: "PDFView"
        y: bar.height
        width: parent.width
        height: parent.height - y
        clip: true
        document: manual

        // The scale the viewer is about to show, and the range it may take.
        property real zoomTarget: 1
        property real minimumZoom: 1
        property real maximumZoom: 4

        function clamped(scale) {
            return Math.min(maximumZoom, Math.max(minimumZoom, scale))
        }
        function fitWidth() {
            if (manual.status !== PdfDocument.Ready || manual.pageCount < 1 || width <= 0)
                return
            zoomTarget = width / manual.pagePointSize(0).width
            renderScale = clamped(zoomTarget)
        }
        onRenderScaleChanged: if (renderScale !== clamped(renderScale)) renderScale = clamped(renderScale)
        onMinimumZoomChanged: renderScale = clamped(zoomTarget)
        onMaximumZoomChanged: renderScale = clamped(zoomTarget)
        Connections {
            target: manual
            function onStatusChanged() { viewer.fitWidth() }
        }
        // The view gets its width when the page is laid over its container.
        onWidthChanged: if (zoomTarget === 1) fitWidth()
        Component.onCompleted: fitWidth()
    }

    NavigationBar { id: bar }
}
