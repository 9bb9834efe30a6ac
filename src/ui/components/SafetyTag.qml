import QtQuick
import Morvane

// SafetyTag: "Safe" in Theme.success or "Review" in Theme.warning, 11
// points medium, no background.
//
//   level  Safety.Safe or Safety.Caution (the values of SafetyLevel)
//
//   SafetyTag { level: model.safety }
Text {
    property int level: Safety.Safe

    text: PaneKit.safetyText(level)
    textFormat: Text.PlainText
    color: PaneKit.safetyColor(level)
    font: Fonts.text(11, Font.Medium)
}
