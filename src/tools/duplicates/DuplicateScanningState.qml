import Morvane
import QtQuick

// DuplicateScanningState: the duplicate finder's rows region while it scans:
// the reading loader with its title and detail, centred in a band of 320
// points.
//
//   finder  the DuplicateFinderModel (null: no texts)
Item {
    id: state

    property DuplicateFinderModel finder: null

    LoadingPane {
        objectName: "loadingPane"
        anchors.centerIn: parent
        height: 320
        title: state.finder?.loadingTitle ?? ""
        detail: state.finder?.loadingDetail ?? ""
        style: LoadingPane.Reading
    }
}
