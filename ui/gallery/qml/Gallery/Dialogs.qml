import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryDialogs {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
    }
    Rectangle {
        anchors.fill: parent
        color: "#1B1F26"
    }
    NavigationBar {
        id: bar
        bgColor: "#232830"
        Component.onCompleted: SetTitle("提示与对话框")
    }
    component Action: AbstractButton {
        id: action
        width: 670
        height: 100
        background: RoundRectGraphic {
            color: action.down ? "#05977E" : "#04856F"
            cornerArea: 16
        }
        contentItem: Text {
            text: action.text
            font.family: "Arial"
            font.pixelSize: 30
            color: "#FFFFFF"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
    Column {
        x: 40
        y: bar.height + 300
        spacing: 28
        Action { text: "成功提示"; onClicked: page.toast(0) }
        Action { text: "错误提示"; onClicked: page.toast(1) }
        Action { text: "警告提示"; onClicked: page.toast(2) }
        Action { text: "两个按钮的对话框"; onClicked: page.alert() }
        Action { text: "进度对话框"; onClicked: page.progress() }
        Action { text: "下载与分享"; onClicked: page.downloadShare() }
    }
}
