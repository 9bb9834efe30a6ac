
import Morvane
import QtQuick
import QtQuick.Layouts

// AppUninstallerView: the Uninstaller tool pane. The list of applications
// (searchable, largest first) or, with one chosen, the review of its
// leftovers with the footer that removes it (a Flatpak app after
// ForGoodGate's question, shown over the pane). Everything shown comes from
// the view model; this file lays it out.
//
//   shown  the pane is the tool the window shows (opening it reads the
//          applications when they are unread or stale)
//   vm     the view model (tests pass their own)
//
// Keys: Tab reaches the search field, the list and the footer; the list is
// one stop whose current row draws the ring, Up and Down move it; Enter or
// Space opens the focused application, and so does a click on its row; its
// leftovers then hold the focus;
// Space toggles the focused leftover (Enter does nothing there); Escape in
// the review goes back to All apps.
Item {
    id: pane

    property bool shown: false
    property UninstallerPaneModel vm: UninstallerPaneModel {}

    onShownChanged: pane.vm.shown = pane.shown
    Component.onCompleted: {
        pane.vm.shown = pane.shown
        pane.vm.appear()
    }

    Keys.onEscapePressed: pane.vm.backToAllApps()
    // Back from a review, the app reviewed is the list's current row.
    Connections {
        target: pane.vm
        function onReturnedToList(row) { toolPane.listView.currentIndex = row }
    }
    // Space and Enter reach here from the list when its row did not take them.
    Keys.onSpacePressed: event => pane.activateCurrent(event)
    Keys.onReturnPressed: event => pane.activateCurrent(event)

    function activateCurrent(event) {
        const list = toolPane.listView
        if (!list.activeFocus || list.currentIndex < 0) {
            event.accepted = false
            return
        }
        if (pane.vm.isReviewing) {
            if (event.key === Qt.Key_Space)
                pane.vm.toggleLeftover(list.currentIndex)
        } else
            pane.vm.selectApp(list.currentIndex)
    }

    ToolPane {
        id: toolPane
        anchors.fill: parent
        title: pane.vm.headerTitle
        titleIcon: pane.vm.isReviewing ? reviewIcon : null
        subtitle: pane.vm.statusLine
        isBusy: pane.vm.isLoading
        keyboardRows: true
        // An app opened by keys hands the focus to its leftovers once they
        // are found (Uninstall is one Tab further); after a removal the list
        // of apps takes it, or the search field when none is left.
        focusReady: !pane.vm.rowsShowLoader && !pane.vm.isUninstalling
        rowsShowLoader: pane.vm.rowsShowLoader
        columns: pane.vm.columns
        filters: pane.vm.isReviewing ? reviewFilters : listFilters
        placeholder: pane.vm.content === UninstallerPaneModel.Waiting
                     || pane.vm.content === UninstallerPaneModel.Reading
                     || pane.vm.content === UninstallerPaneModel.FindingLeftovers ? loading
                   : pane.vm.content === UninstallerPaneModel.NoApps
                     || pane.vm.content === UninstallerPaneModel.NoLeftovers ? nothing : null
        model: pane.vm.isReviewing ? pane.vm.leftovers : pane.vm.apps
        delegate: pane.vm.isReviewing ? leftoverRow : appRow
        footer: pane.vm.isReviewing ? uninstallBar : null
    }

    // The filters, rows, placeholders and footer below are made by ToolPane's
    // views and loaders, so they cannot be bound components in Qt 6.4; they
    // read the pane by its id from this file's context.
    // qmllint disable unqualified
    Component {
        id: listFilters
        FilterBar {
            SymbolIcon { name: "magnifyingglass"; size: 11; color: Theme.textTertiary }
            Item {
                implicitWidth: 220
                implicitHeight: 20
                TextInput {
                    id: search
                    objectName: "searchField"
                    anchors.fill: parent
                    verticalAlignment: TextInput.AlignVCenter
                    font: Fonts.text(12)
                    color: Theme.textPrimary
                    selectionColor: Theme.accent
                    clip: true
                    activeFocusOnTab: true
                    text: pane.vm.searchText
                    onTextEdited: pane.vm.searchText = text
                }
                FocusRing {
                    shown: search.activeFocus
                    cornerRadius: 2
                }
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: search.text.length === 0
                    text: pane.vm.searchPlaceholder
                    textFormat: Text.PlainText
                    font: Fonts.text(12)
                    color: Theme.textTertiary
                }
            }
            FilterDivider {}
            FilterLabel { text: pane.vm.sortLabel }
        }
    }

    Component {
        id: reviewFilters
        Column {
            FilterBar {
                width: parent.width
                Item {
                    objectName: "backButton"
                    implicitWidth: back.implicitWidth
                    implicitHeight: 20
                    activeFocusOnTab: true
                    Keys.onSpacePressed: pane.vm.backToAllApps()
                    Keys.onReturnPressed: pane.vm.backToAllApps()
                    Row {
                        id: back
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.left"; size: 10; weight: Font.DemiBold; color: Theme.accent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: pane.vm.backTitle
                            textFormat: Text.PlainText
                            font: Fonts.text(12)
                            color: Theme.accent
                        }
                    }
                    FocusRing {
                        cornerRadius: 1
                    }
                    MouseArea { anchors.fill: parent; onClicked: pane.vm.backToAllApps() }
                }
                FilterDivider {}
                FilterLabel { text: pane.vm.reviewPath; textFormat: Text.PlainText }
                // Why the app itself cannot be moved to the Trash.
                LockedReason {
                    objectName: "appLock"
                    reason: pane.vm.reviewLock
                    Layout.maximumWidth: 360
                }
            }
            // Entries named after the app that an installed program shares,
            // and places a Flatpak may use that are not provably its own,
            // are not offered; this line says so.
            Text {
                objectName: "sharedNote"
                x: PaneKit.sidePadding
                width: parent.width - 2 * PaneKit.sidePadding
                bottomPadding: 12
                visible: text.length > 0
                text: pane.vm.sharedNote
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Fonts.text(12)
                color: Theme.textSecondary
            }
        }
    }

    Component {
        id: reviewIcon
        UninstallerAppIcon {
            objectName: "reviewIcon"
            width: 22
            height: 22
            image: pane.vm.reviewIcon
            iconName: pane.vm.reviewIconName
        }
    }

    Component {
        id: loading
        LoadingPane {
            height: 300
            title: pane.vm.loadingTitle
            detail: pane.vm.loadingDetail
            style: LoadingPane.Reading
        }
    }

    Component {
        id: nothing
        ToolPlaceholder {
            height: 300
            icon: pane.vm.placeholderIcon
            title: pane.vm.placeholderTitle
            detail: pane.vm.placeholderDetail
        }
    }

    // The rows read their roles through `model`, so that either row stands
    // for a moment over the other list's model while the pane switches modes.
    Component {
        id: appRow
        UninstallerAppRow {
            required property int index
            required property var model
            width: ListView.view ? ListView.view.width : 0
            appName: model.name ?? ""
            appBundleID: model.idText ?? ""
            bytes: model.appSize ?? 0
            iconImage: model.icon
            iconName: model.iconName ?? ""
            columnWidths: PaneKit.columnWidths(pane.vm.columns, width - 2 * PaneKit.sidePadding)
            focused: ListView.isCurrentItem && ListView.view !== null && ListView.view.activeFocus
            onOpened: {
                // Opened by mouse, the review holds the focus as one opened by
                // keys does, so that Escape goes back.
                toolPane.listView.currentIndex = index
                toolPane.listView.forceActiveFocus(Qt.MouseFocusReason)
                pane.vm.selectApp(index)
            }
        }
    }

    Component {
        id: leftoverRow
        UninstallerLeftoverRow {
            required property int index
            required property var model
            width: ListView.view ? ListView.view.width : 0
            leftoverName: model.name ?? ""
            leftoverFolder: model.folder ?? ""
            leftoverPath: model.path ?? ""
            categoryText: model.category ?? ""
            categoryNote: model.note ?? ""
            categoryTip: model.tip ?? ""
            warns: model.keptByDefault ?? false
            bytes: model.size ?? 0
            isSelected: model.selected ?? false
            locked: model.locked ?? false
            reason: model.reason ?? ""
            columnWidths: PaneKit.columnWidths(pane.vm.columns, width - 2 * PaneKit.sidePadding)
            focused: ListView.isCurrentItem && ListView.view !== null && ListView.view.activeFocus
            onToggled: pane.vm.toggleLeftover(index)
        }
    }

    Component {
        id: uninstallBar
        ToolFooter {
            selectionSummary: pane.vm.selectionSummary
            explanation: pane.vm.explanation
            buttonTitle: pane.vm.buttonTitle
            isEnabled: pane.vm.canUninstall
            isBusy: pane.vm.isUninstalling
            action: () => pane.vm.uninstall()
        }
    }
    // qmllint enable unqualified

    // The question before Flatpak uninstalls an app for good.
    ForGoodDialog {
        objectName: "flatpakUninstallDialog"
        from: ForGoodGate.FlatpakUninstall
    }
}
