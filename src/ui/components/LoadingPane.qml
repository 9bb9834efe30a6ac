import Morvane
import QtQuick
import QtQuick.Layouts

// LoadingPane: the busy placeholder that fills a tool pane: a loader, a title
// and an optional detail line, centred. The loader appears after the usual
// 0.4 s delay (DelayedAppearance); its 44-point slot is reserved meanwhile.
//
//   title         main line, shown verbatim (also when empty)
//   detail        second line, shown verbatim, wrapped at 380 points and
//                 centred; no line at all when empty
//   style         LoadingPane.Reading (SweepLoader) or LoadingPane.Working
//                 (LiftingLoader)
//   loaderDelay   the appearance delay in milliseconds (tests shorten it)
//
//   LoadingPane { anchors.fill: parent; title: "Reading applications…"; style: LoadingPane.Reading }
Item {
    id: root

    enum Style { Reading, Working }

    property string title
    property string detail
    property int style: LoadingPane.Reading
    property alias loaderDelay: delayed.delay

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 12

        Item { Layout.fillHeight: true }

        Item {
            objectName: "loaderSlot"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44

            DelayedAppearance {
                id: delayed
                objectName: "loaderDelay"
                anchors.centerIn: parent
                content: root.style === LoadingPane.Working ? lifting : sweep
            }
        }

        Text {
            objectName: "title"
            Layout.alignment: Qt.AlignHCenter
            text: root.title
            textFormat: Text.PlainText
            font: Fonts.text(14, Font.DemiBold)
            color: Theme.textPrimary
        }

        Text {
            objectName: "detail"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 380
            visible: root.detail.length > 0
            text: root.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Fonts.text(12, Font.Normal)
            color: Theme.textTertiary
        }

        Item { Layout.fillHeight: true }
    }

    Component {
        id: sweep
        SweepLoader { size: 44 }
    }

    Component {
        id: lifting
        LiftingLoader { size: 44 }
    }
}
