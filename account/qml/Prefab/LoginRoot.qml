import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The signed-in root page: the study list and the user's own page as tabs. Both tabs
// are titled empty pages until their own pages arrive with the study library.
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
                panelConfiguration: studiesConfig
                Item {
                    objectName: "StudiesTab"
                    PanelConfiguration { id: studiesConfig }
                    PendingTab {
                        id: studiesPage
                        title: "检查列表"
                        navigationBar: studiesBar
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "#232830"
                    }
                    NavigationBar {
                        id: studiesBar
                        Component.onCompleted: SetTitle(studiesPage.title)
                    }
                    Text {
                        anchors.centerIn: parent
                        text: "检查列表即将上线"
                        font.family: "Arial"
                        font.pixelSize: 32
                        color: "#8C9198"
                    }
                }
            }
        }

        Component {
            BottomTabBarItem {
                title: "我的"
                sourceImage: "Sprite/tab_mine"
                panelConfiguration: mineConfig
                Item {
                    objectName: "MineTab"
                    PanelConfiguration { id: mineConfig }
                    PendingTab {
                        id: minePage
                        title: "我的"
                        navigationBar: mineBar
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "#232830"
                    }
                    NavigationBar {
                        id: mineBar
                        Component.onCompleted: SetTitle(minePage.title)
                    }
                    AccountEntries {
                        y: mineBar.height + 40
                        width: parent.width
                        tab: minePage
                    }
                    AbstractButton {
                        id: signOut
                        objectName: "signOut"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 80
                        width: 630
                        height: 96
                        onClicked: minePage.signOut()
                        background: RoundRectGraphic {
                            color: "#434B59"
                            cornerArea: 16
                            opacity: signOut.down ? 0.75 : 1
                        }
                        contentItem: Text {
                            text: "退出登录"
                            font.family: "Arial"
                            font.pixelSize: 32
                            color: "#FF7A7A"
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
}
