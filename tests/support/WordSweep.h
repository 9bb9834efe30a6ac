#pragma once

#include <QList>
#include <QStringList>

class QObject;

// Gathers the texts a window shows, to look for words that name things only
// macOS has. From each root it follows the items below it (visual children),
// its QObject children (attached tooltips, popups), the objects its
// properties hold (the view models, with every text they give, shown now or
// in another state) and the data of item models, and reads every text, list
// of texts and JavaScript value of every property on the way. A hidden item
// is passed over with everything below it.
namespace WordSweep {

// The macOS-only words in `text`, each as a whole word.
QStringList macOnlyWordsIn(const QString& text);

// Every text reachable from `roots` (see above), without repeats.
QStringList textsBelow(const QList<QObject*>& roots);

// The texts of textsBelow(roots) that hold a macOS-only word, sorted.
QStringList macOnlyTexts(const QList<QObject*>& roots);

} // namespace WordSweep
