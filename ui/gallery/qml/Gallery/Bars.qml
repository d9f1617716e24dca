import QtQuick
import Orvanta.UI
import Orvanta.Gallery

Item {
    id: view
    GalleryBars {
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
        Component.onCompleted: {
            SetTitle("导航栏与标签栏")
            AddRightNavigationItem(saveButton, 80)
        }
        Component {
            id: saveButton
            NavigationButton { text: "保存" }
        }
    }
    SelectTabbar {
        objectName: "departments"
        y: bar.height
        width: parent.width
        height: 92
    }
    Rectangle {
        y: bar.height + 92
        width: parent.width
        height: 2
        color: "#2B313A"
    }
    Item {
        y: bar.height + 94
        width: parent.width
        height: parent.height - y
        // Toasts of the strip lie below it, over the tab page.
        Item {
            objectName: "toastArea"
            anchors.fill: parent
            z: 10
        }
        TabBarController {
            objectName: "tabs"
            bgColor: "#232830"
            normalItemColor: "#8C9198"
            selectedItemColor: "#63FFE4"
            Component {
                BottomTabBarItem {
                    title: "模型"
                    sourceImage: "Sprite/tab_models"
                    panelConfiguration: models
                    TabPage { caption: "模型列表（标签页 1）"; PanelConfiguration { id: models } }
                }
            }
            Component {
                BottomTabBarItem {
                    title: "我的"
                    sourceImage: "Sprite/tab_mine"
                    panelConfiguration: mine
                    TabPage { caption: "我的（标签页 2）"; tint: "#232A33"; PanelConfiguration { id: mine } }
                }
            }
        }
    }
}
