import Morvane
import QtQuick

// KeepMenu: the duplicate finder's Keep menu: the current rule's title; its
// menu lists the rules, opening on the current one, and choosing one calls
// the finder's selectKeepRule(index). Keys and focus are MenuButton's.
//
//   finder  the DuplicateFinderModel (null: no title, no rules)
MenuButton {
    id: control

    property DuplicateFinderModel finder: null

    objectName: "keepMenu"
    title: control.finder?.keepRuleTitle ?? ""
    entries: control.finder?.keepRuleTitles ?? []
    current: control.finder?.keepRuleIndex ?? -1
    entryPrefix: "keepRule "
    menuName: "keepRules"
    onPicked: index => control.finder?.selectKeepRule(index)
}
