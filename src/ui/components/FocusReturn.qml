import QtQuick
import QtQuick.Templates as T

// FocusReturn: once a popup has closed, gives the keyboard focus back, with
// its ring, to the control that held it when the popup opened (the button
// that opened a confirmation), so the next key goes on from there instead
// of from the window's first control. Nothing when that control is gone,
// hidden or disabled by then. Declare it inside the popup; it draws nothing.
//
//   popup  the popup
//
//   FocusReturn { popup: dialog }
Item {
    id: keeper

    required property T.Popup popup
    property Item opener: null

    visible: false

    Connections {
        target: keeper.popup
        function onAboutToShow() {
            keeper.opener = keeper.Window.activeFocusItem;
        }
        function onClosed() {
            const opener = keeper.opener;
            keeper.opener = null;
            if (opener && opener.visible && opener.enabled)
                opener.forceActiveFocus(Qt.TabFocusReason);
        }
    }
}
