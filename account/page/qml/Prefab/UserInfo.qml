import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// The user's information: masked phone, four editable fields, the masked password with
// the change entry, save. In the first-login step a skip button replaces the back one.
Item {
    id: view

    UserInfo {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
        phoheText: phone
        nameField: name
        nameBottom: nameLine
        eMailField: email
        emailBottom: emailLine
        organizationField: organization
        organizationBottom: organizationLine
        addressField: address
        addressBottom: addressLine
        passwordItem: passwordRow
        passwordShowText: passwordStars
        passwordItemBtn: passwordButton
        saveBtn: save
        skipButtonTemplate: Component { NavigationButton { objectName: "skip"; text: "跳过" } }
        clipShader: "Shaders/round_rect"
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }

    component Label: Text {
        width: 170
        height: 96
        font.family: "Arial"
        font.pixelSize: 32
        color: "#9CA4B3"
        verticalAlignment: Text.AlignVCenter
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.y + form.height + 80
        clip: true
        Column {
            id: form
            x: 60
            y: bar.height + 30
            width: view.width - 120

            Row {
                width: parent.width
                Label { text: "手机号" }
                Text {
                    id: phone
                    objectName: "phone"
                    height: 96
                    font.family: "Arial"
                    font.pixelSize: 34
                    color: "#C9D3E6"
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Rectangle { width: parent.width; height: 2; color: "#3A414D" }
            Row {
                width: parent.width
                Label { text: "姓名" }
                AccountField { id: name; objectName: "name"; width: parent.width - 170; placeholderText: "请输入姓名" }
            }
            Rectangle { id: nameLine; width: parent.width; height: 2; color: "#BDC4CE" }
            Row {
                width: parent.width
                Label { text: "邮箱" }
                AccountField {
                    id: email
                    objectName: "email"
                    width: parent.width - 170
                    placeholderText: "请输入邮箱"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                }
            }
            Rectangle { id: emailLine; width: parent.width; height: 2; color: "#BDC4CE" }
            Row {
                width: parent.width
                Label { text: "单位" }
                AccountField { id: organization; objectName: "organization"; width: parent.width - 170; placeholderText: "请输入所在单位" }
            }
            Rectangle { id: organizationLine; width: parent.width; height: 2; color: "#BDC4CE" }
            Row {
                width: parent.width
                Label { text: "地址" }
                AccountField { id: address; objectName: "address"; width: parent.width - 170; placeholderText: "请输入单位地址" }
            }
            Rectangle { id: addressLine; width: parent.width; height: 2; color: "#BDC4CE" }
            Item {
                id: passwordRow
                objectName: "passwordRow"
                width: parent.width
                height: 98
                Label { text: "密码" }
                Text {
                    id: passwordStars
                    objectName: "passwordStars"
                    x: 170
                    height: 96
                    font.family: "Arial"
                    font.pixelSize: 34
                    color: "#C9D3E6"
                    verticalAlignment: Text.AlignVCenter
                }
                AbstractButton {
                    id: passwordButton
                    objectName: "changePassword"
                    anchors.right: parent.right
                    height: 96
                    width: changeLabel.implicitWidth + 8
                    contentItem: Text {
                        id: changeLabel
                        text: "修改密码 >"
                        font.family: "Arial"
                        font.pixelSize: 30
                        color: "#63FFE4"
                        opacity: passwordButton.down ? 0.6 : 1
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 2; color: "#3A414D" }
            }
            Item { width: 1; height: 80 }
            StepButton {
                id: save
                objectName: "save"
                text: "保存"
            }
        }
    }

    NavigationBar { id: bar }
}
