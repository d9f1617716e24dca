import QtQuick
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryHome {
        id: page
        navigationBar: bar
    }
    Rectangle {
        anchors.fill: parent
        color: "#1B1F26"
    }
    NavigationBar {
        id: bar
        bgColor: "#232830"
        Component.onCompleted: SetTitle("UI 组件库")
    }
    Column {
        x: 40
        y: bar.height + 40
        spacing: 24
        Entry { text: "导航栏与标签栏"; subtitle: "NavigationBar · SelectTabbar · BottomTabBar"; route: "GalleryBars" }
        Entry { text: "复用列表"; subtitle: "ScrollGrideVertical · 下拉刷新 · 上拉加载"; route: "GalleryList" }
        Entry { text: "提示与对话框"; subtitle: "ToastUtil · AlertUtil"; route: "GalleryDialogs" }
        Entry { text: "链接文本与输入"; subtitle: "InteractableText · 输入下划线"; route: "GalleryLinks" }
        Entry { text: "小组件"; subtitle: "FunctionBinder · ColorPanel · 标签流 · 图标"; route: "GalleryWidgets" }
    }
}
