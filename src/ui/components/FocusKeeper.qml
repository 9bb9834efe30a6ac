import QtQuick

// FocusKeeper: keeps the keyboard focus in a pane when the control holding
// it goes away (hidden, disabled or destroyed, as a button is once what its
// press brought takes its place). The focus would fall back to the window
// and the next Tab start again from its first control; instead it goes to
// the first of the heirs that is shown and enabled, as soon as one is.
// Moving the focus anywhere else ends the wait.
//
//   scope  the pane whose controls are kept
//   heirs  the objectNames of the controls that may take the focus, best
//          first; the first shown, enabled one found below scope takes it
//   ready  false holds the hand-over (while the pane is still working)
//
//   FocusKeeper { scope: pane; heirs: ["restore", "dismiss", "clean", "scan"] }
Item {
    id: keeper

    property Item scope: null
    property var heirs: []
    property bool ready: true

    // A control of scope has the focus; it went away while holding it.
    property bool holding: false
    property bool orphaned: false

    visible: false

    function isBelow(item: Item, top: Item): bool {
        for (let up = item; up; up = up.parent) {
            if (up === top)
                return true;
        }
        return false;
    }

    function shown(item: Item, name: string): Item {
        if (!item.visible)
            return null;
        if (item.objectName === name && item.enabled && item.activeFocusOnTab)
            return item;
        for (const child of item.children) {
            const found = keeper.shown(child, name);
            if (found)
                return found;
        }
        return null;
    }

    function handOver() {
        if (!keeper.orphaned || !keeper.ready || !keeper.scope)
            return;
        for (const name of keeper.heirs) {
            const heir = keeper.shown(keeper.scope, name);
            if (heir) {
                keeper.orphaned = false;
                heir.forceActiveFocus(Qt.TabFocusReason);
                return;
            }
        }
    }

    Connections {
        target: keeper.Window.window
        function onActiveFocusItemChanged() {
            const item = keeper.Window.activeFocusItem;
            const inScope = item !== null && keeper.scope !== null && keeper.isBelow(item, keeper.scope);
            // Fallen back: nothing, or an item that holds the whole pane.
            const fellBack = item === null || (keeper.scope !== null && keeper.isBelow(keeper.scope, item));
            keeper.orphaned = !inScope && fellBack && (keeper.holding || keeper.orphaned);
            keeper.holding = inScope;
            if (keeper.orphaned)
                Qt.callLater(keeper.handOver);
        }
    }

    // What takes the place of the control that went away may come later
    // (once a removal has ended): look again until it shows.
    Timer {
        interval: 50
        repeat: true
        running: keeper.orphaned
        onTriggered: keeper.handOver()
    }
}
