pragma ComponentBehavior: Bound

import Morvane
import QtQuick
import QtQml.Models
import QtQuick.Templates as T

// PopupMenu: the one menu of the application, the same by mouse and by keys.
// It opens with the current entry highlighted (the first when there is
// none); Up and Down move the highlight, Return, Enter or Space pick the
// highlighted entry, Escape or Tab close the menu without picking, and a
// press outside its opener closes it too. Once closed it gives the focus
// back to the control that held it when it opened (its opener), with the
// ring that control had; a pick is reported after that, so that what the
// pick opens (a sheet) takes the focus from there.
//
//   entries      the entries, in order: a text (its title) or an object with
//                `title` and optionally `shortcut`; an empty title is a
//                divider, which the highlight passes over
//   current      the index highlighted when it opens (-1: the first)
//   entryPrefix  each entry's objectName is entryPrefix followed by its `id`
//                (when it has one) or its title
//   fill, outline  the menu's colours
//   picked(index)  an entry was chosen (after the menu closed)
//
// Declare it inside its opener, which calls open():
//   MenuButton { … }  or  T.AbstractButton { onClicked: menu.open(); PopupMenu { id: menu; … } }
T.Menu {
    id: menu

    property var entries: []
    property int current: -1
    property string entryPrefix
    property color fill: Theme.sidebar
    property color outline: Theme.separator

    signal picked(int index)

    // The entry chosen, reported once the menu has closed.
    property int chosen: -1

    padding: 4
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    // A press on the opener toggles the menu instead of closing and
    // opening it again.
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

    onAboutToShow: menu.chosen = -1
    onOpened: menu.currentIndex = MenuRules.startIndex(menu.current, menu.entries)

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: false
        clip: true
        currentIndex: menu.currentIndex
    }

    // Reports the entry chosen, once.
    function reportChoice() {
        const chosen = menu.chosen;
        menu.chosen = -1;
        if (chosen >= 0)
            menu.picked(chosen);
    }

    background: Rectangle {
        radius: 6
        color: menu.fill
        border.width: 1
        border.color: menu.outline

        // Here rather than among the menu's children, which are its entries.
        FocusReturn {
            popup: menu
            onReturned: menu.reportChoice()
        }
    }

    Instantiator {
        model: menu.entries
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)

        delegate: PopupMenuEntry {
            required property var modelData
            required property int index

            title: MenuRules.title(modelData)
            shortcut: MenuRules.shortcut(modelData)
            objectName: MenuRules.objectName(menu?.entryPrefix ?? "", modelData)
            width: menu?.availableWidth ?? 0 // the id reads null while the window is torn down
            onTriggered: menu.chosen = index
        }
    }
}
