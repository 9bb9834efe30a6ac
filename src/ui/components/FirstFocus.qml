import QtQuick

// FirstFocus: once the window it is in is first active (at once when it
// already is), gives `target` the keyboard focus with its ring, so that the
// first key goes to a control the user sees and Return presses what is seen.
// A window whose content is made afresh each time it is shown does so each
// time. Declare it anywhere in the window's content; it draws nothing.
//
//   target  the control to focus first
//
//   FirstFocus { target: primaryButton }
Item {
    id: first

    required property Item target
    property bool given: false
    readonly property bool windowActive: first.Window.active

    visible: false

    function give() {
        if (first.given || !first.windowActive || first.target === null)
            return;
        first.given = true;
        first.target.forceActiveFocus(Qt.TabFocusReason);
    }

    onWindowActiveChanged: first.give()
    onTargetChanged: first.give()
    Component.onCompleted: first.give()
}
