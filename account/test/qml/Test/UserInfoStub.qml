import QtQuick
import Orvanta.Account

// Stands in for the user information page of the first-login profile step.
Item {
    PendingTab { title: "UserInfo" }
}
