import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Morvane

// ToolPane: the frame of a tool screen that lists findings in a table. From
// top to bottom: the header (title, subtitle, one action button), the busy
// bar, the screen's filter area, the column titles, the list of rows (or a
// placeholder in its place) and the optional footer. Fills its parent on
// Theme.background.
//
//   title           the screen's name (Theme.paneTitleFont)
//   titleIcon       a Component drawn before the title, top-aligned with it
//                   (an app's icon); null draws nothing
//   subtitle        one or more lines under it; wraps
//   actionTitle     the header button's title when the tool is not busy
//   action          a function called when the header button is pressed;
//                   the button exists only when actionTitle is not empty and
//                   action is set. It reads "Stop" while isBusy and calls the
//                   same action (the screen starts or stops its own work).
//   isBusy          the tool is scanning or working: shows the busy bar
//                   (after 0.4 s, from the left each busy period)
//   rowsShowLoader  the list area shows a loading placeholder of its own:
//                   no busy bar then
//   columns         the column list of ColumnHeader
//   filters         a Component: the filter area, e.g. a FilterBar; none
//                   takes no room
//   placeholder     a Component shown in the whole list area instead of the
//                   rows (LoadingPane, ToolPlaceholder), centred there; set
//                   it to null to show the rows
//   model           the rows' model, e.g. a TwoLevelModel
//   delegate        the row delegate; rows are built lazily and reused as
//                   they scroll, so only the rows on screen exist. For a
//                   TwoLevelModel choose by the `kind` role:
//                     delegate: DelegateChooser { role: "kind"
//                         DelegateChoice { roleValue: TwoLevelModel.Group; ToolGroupRow { … } }
//                         DelegateChoice { roleValue: TwoLevelModel.Detail; ToolDetailRow { … } } }
//   footer          a Component: the bottom bar (a ToolFooter), or null
//   keyboardRows    the list is one Tab stop with a current row: the row
//                   holds the focus and draws the ring, Up and Down move it;
//                   the rows take their own keys (Space ticks). A screen that
//                   scrolls the list by keys calls currentIntoView() after.
//   listView        read-only: the ListView of the rows
//   filtersItem, placeholderItem, footerItem
//                   read-only: the items made from filters, placeholder and
//                   footer (null while none); a screen hands them its model
//                   with a Binding, so the components need no outer ids
//   focusReady      false holds the focus that a control going away hands on
//                   (FocusKeeper.ready) until the work that will show the
//                   list has ended (default true)
//   busyBarDelay    the busy bar's appearance delay in ms (tests shorten it)
//
//   ToolPane {
//       title: "Large Files"; subtitle: vm.subtitle
//       actionTitle: "Scan"; action: () => vm.toggleScan(); isBusy: vm.isScanning
//       columns: [{ title: "" , width: 16 }, { title: "NAME" }, { title: "SIZE", width: 90, alignment: Qt.AlignRight }]
//       filters: FilterBar { FilterLabel { text: "Show" } FilterChip { title: "All"; isSelected: true } }
//       placeholder: vm.isEmpty ? emptyState : null
//       model: vm.rows; delegate: FileRow {}
//       footer: ToolFooter { … }
//   }
Rectangle {
    id: root

    property string title
    property Component titleIcon: null
    property string subtitle
    property string actionTitle
    property var action: null
    property bool isBusy: false
    property bool rowsShowLoader: false
    property var columns: []
    property Component filters: null
    property Component placeholder: null
    property var model: null
    property Component delegate: null
    property Component footer: null
    property int busyBarDelay: PaneKit.appearanceDelay
    property bool keyboardRows: false
    property bool focusReady: true
    readonly property alias listView: list
    readonly property alias filtersItem: filtersSlot.item
    readonly property alias placeholderItem: placeholderSlot.item
    readonly property alias footerItem: footerSlot.item

    color: Theme.background

    // After the keys scrolled the list (Page keys, Home, End): a current row
    // left outside it gives way to the first row (at the top), the last (at
    // the end) or the row in the middle, so the ring stays in sight.
    function currentIntoView() {
        const current = list.currentItem;
        if (!root.keyboardRows || current === null || list.count === 0)
            return;
        list.forceLayout();
        if (current.y >= list.contentY && current.y + current.height <= list.contentY + list.height)
            return;
        const middle = list.indexAt(list.width / 2, list.contentY + list.height / 2);
        list.currentIndex = list.atYBeginning ? 0
                          : list.atYEnd ? list.count - 1
                          : middle >= 0 ? middle : list.currentIndex;
    }

    // A control that goes away with the focus (the footer's button while
    // its removal runs, a row's control as the list is read again) hands it
    // on to the list, else to the header's button, else to the pane's first
    // control; never to the footer's button, so no key lands on a removal.
    // The footer's button yields the focus also when it is enabled again as
    // its removal ends.
    FocusKeeper {
        scope: root
        heirs: ["rows", "headerAction"]
        yields: ["removal"]
        ready: root.focusReady
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: PaneKit.sidePadding
            Layout.rightMargin: PaneKit.sidePadding
            Layout.topMargin: 16
            Layout.bottomMargin: 12
            spacing: 8

            Loader {
                objectName: "titleIcon"
                Layout.alignment: Qt.AlignTop
                active: root.titleIcon !== null
                visible: active
                sourceComponent: root.titleIcon
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 2

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    font: Theme.paneTitleFont
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: root.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Fonts.text(12, Font.Normal)
                    color: Theme.textSubtitle
                }
            }

            Item {
                Layout.minimumWidth: 12
                Layout.preferredWidth: 12
            }

            SecondaryButton {
                objectName: "headerAction"
                Layout.alignment: Qt.AlignTop
                visible: PaneKit.showsHeaderAction(root.actionTitle, PaneKit.isAction(root.action))
                title: PaneKit.headerActionTitle(root.isBusy, root.actionTitle)
                onClicked: PaneKit.run(root.action)
            }
        }

        // The busy bar: drawn once the busy state has lasted the delay, and
        // made anew for every busy period, so each one sweeps from the left.
        Item {
            id: busySlot
            objectName: "busyBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            visible: PaneKit.showsBusyBar(root.isBusy, root.rowsShowLoader)

            AppearanceDelay {
                id: busyDelay
                active: busySlot.visible && busySlot.Window.window !== null
                delay: root.busyBarDelay
            }

            Loader {
                objectName: "busyBarDrawing"
                anchors.fill: parent
                active: busyDelay.shown
                sourceComponent: IndeterminateBar {}
            }
        }

        Loader {
            id: filtersSlot
            objectName: "filters"
            Layout.fillWidth: true
            sourceComponent: root.filters
        }

        ColumnHeader {
            objectName: "columnHeader"
            Layout.fillWidth: true
            columns: root.columns
        }

        Item {
            objectName: "listArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "rows"
                anchors.fill: parent
                visible: root.placeholder === null
                model: root.placeholder === null ? root.model : null
                delegate: root.delegate
                clip: true
                // Rows set aside for reuse go with the model: a row made for
                // it would show its old file's data when reused after the
                // model comes back.
                reuseItems: root.placeholder === null
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: root.keyboardRows
                // A list the keys walk keeps a current row while it has rows:
                // after a removal or a new reading the view may leave its
                // index past the end, with no row for Up, Down and Space.
                onCountChanged: if (root.keyboardRows) currentIndex = PaneKit.currentRowWithin(currentIndex, count)
                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AsNeeded
                }
            }

            // A list that holds the keyboard focus itself (no current row
            // to draw it) is lined by the ring.
            FocusRing {
                shown: list.activeFocus && list.currentItem === null
                gap: 0
                cornerRadius: 4
            }

            // Outside the list's scrolling, so a placeholder gets the area's
            // height and centres itself in it.
            Loader {
                id: placeholderSlot
                objectName: "placeholder"
                anchors.fill: parent
                active: root.placeholder !== null
                sourceComponent: root.placeholder
            }
        }

        Loader {
            id: footerSlot
            objectName: "footer"
            Layout.fillWidth: true
            sourceComponent: root.footer
        }
    }
}
