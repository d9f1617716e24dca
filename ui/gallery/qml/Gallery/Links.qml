import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryLinks {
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
        Component.onCompleted: SetTitle("链接文本与输入")
    }
    component Field: TextField {
        width: 670
        height: 96
        font.family: "Arial"
        font.pixelSize: 32
        color: "#E6ECF5"
        placeholderTextColor: "#6B7588"
        leftPadding: 0
        background: Item {}
    }
    Column {
        x: 40
        y: bar.height + 60
        spacing: 0
        Field { objectName: "phone"; placeholderText: "请输入手机号"; text: "138 0000 0000" }
        Rectangle { objectName: "phoneLine"; width: 670; height: 2; color: "#04856F" }
        Item { width: 1; height: 40 }
        Field { objectName: "password"; placeholderText: "请输入密码"; echoMode: TextInput.Password }
        Rectangle { objectName: "passwordLine"; width: 670; height: 2; color: "#BDC4CE" }
    }
    InteractableText {
        x: 40
        y: bar.height + 380
        width: 670
        height: implicitHeight
        fontSize: 26
        lineHeight: 1.4
        text: "我已阅读并同意<a href=agreement>《用户协议》</a>和<a href=policy>《隐私政策》</a>，未注册的手机号验证后将自动创建账号"
        onClickInteractableText: (target) => page.linkTapped(target)
    }
    InteractableText {
        x: 40
        y: bar.height + 560
        width: 670
        height: implicitHeight
        fontSize: 28
        horizontalAlignment: Text.AlignHCenter
        color: "#8C96A8"
        text: "还没有账号？<a href=register>立即注册</a>"
        onClickInteractableText: (target) => page.linkTapped(target)
    }
}
