import QtQuick
import Orvanta.Account

// A plain root page for the account pages pushed over it.
Item {
    PendingTab { title: "RootStub" }
}
