import QtQuick
import Orvanta.UI
import Orvanta.Account
import Orvanta.Library

// The signed-in root page: the study list and the user's own page as tabs.
Item {
    id: view

    LoginRoot {
        id: page
        tabBarController: tabs
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }

    TabBarController {
        id: tabs
        bgColor: "#1B1F26"
        normalItemColor: "#8C9198"
        selectedItemColor: "#63FFE4"

        Component {
            BottomTabBarItem {
                title: "检查"
                sourceImage: "Sprite/tab_models"
                panelConfiguration: studies.configuration
                ModelListTab {
                    id: studies
                    objectName: "StudiesTab"
                }
            }
        }

        Component {
            BottomTabBarItem {
                title: "我的"
                sourceImage: "Sprite/tab_mine"
                panelConfiguration: mine.configuration
                MineTab {
                    id: mine
                    objectName: "MineTab"
                }
            }
        }
    }
}
