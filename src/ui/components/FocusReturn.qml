import QtQuick
import QtQuick.Templates as T

// FocusReturn: once a popup has closed, gives the keyboard focus back to the
// control that held it when the popup opened (the button that opened a
// confirmation or a menu), with its ring when it had one, so the next key
// goes on from there instead of from the window's first control. Nothing
// when that control is gone, hidden or disabled by then. Declare it inside
// the popup; it draws nothing.
//
//   popup       the popup
//   returned()  the popup has closed and the focus is back (or could not
//               go back): what the popup's choice starts comes after this
//
//   FocusReturn { popup: dialog }
Item {
    id: keeper

    required property T.Popup popup
    property Item opener: null
    // The opener drew its ring (a control of Qt Quick Controls by its visual
    // focus, any other item whenever it has the focus).
    property bool openerRinged: false

    signal returned()

    visible: false

    Connections {
        target: keeper.popup
        function onAboutToShow() {
            const opener = keeper.Window.activeFocusItem;
            keeper.opener = opener;
            keeper.openerRinged = opener !== null && (opener as T.Control === null || (opener as T.Control).visualFocus);
        }
        function onClosed() {
            const opener = keeper.opener;
            keeper.opener = null;
            if (opener && opener.visible && opener.enabled)
                opener.forceActiveFocus(keeper.openerRinged ? Qt.TabFocusReason : Qt.OtherFocusReason);
            keeper.returned();
        }
    }
}
