import QtQuick
import QtQuick.Controls.Basic
import Orvanta.UI
import Orvanta.Account

// Help for a verification code that did not arrive.
Item {
    id: view

    UnableReceiveSMS {
        id: page
        navigationBar: bar
        backButtonTemplate: Component { BackButton {} }
    }

    Rectangle {
        anchors.fill: parent
        color: "#232830"
    }

    Flickable {
        anchors.fill: parent
        contentHeight: help.y + help.height + 80
        clip: true
        Column {
            id: help
            x: 60
            y: bar.height + 20
            width: view.width - 120
            spacing: 28

            Text {
                text: "收不到验证码？"
                font.family: "Arial"
                font.pixelSize: 48
                font.bold: true
                color: "#FFFFFF"
            }
            Repeater {
                model: [
                    "1. 请确认手机号填写正确，并且手机能正常接收短信。",
                    "2. 验证码短信可能被手机的安全软件拦截，请在拦截记录中查看。",
                    "3. 验证码60秒内只能获取一次，请在倒计时结束后点击“重新发送”。",
                    "4. 验证码10分钟内有效；一小时内最多发送5次，超过后请一小时后再试。",
                    "5. 运营商网络繁忙时短信可能延迟送达，请稍候片刻。",
                    "6. 仍然收不到时，请联系所在医院的系统管理员。"
                ]
                delegate: Text {
                    width: help.width
                    text: modelData
                    wrapMode: Text.WordWrap
                    lineHeight: 1.3
                    font.family: "Arial"
                    font.pixelSize: 30
                    color: "#C9D3E6"
                }
            }
        }
    }

    NavigationBar { id: bar }
}
