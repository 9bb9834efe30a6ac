/*
 * Builds, once per search, an index of the other installed apps and programs. The constructor
 * leaves out whatever is the app itself and passes each other one to add(). add() gives it the
 * next number, notes whether it holds the app's id or sandbox, and files every folded word, and
 * every run of that word's pieces, under the number. The queries look those numbers up and ask
 * isOther(), which checks a PATH program against the app's file at most once and caches the
 * answer. While the lists were not read whole, holdsId(), answers() and grantedElsewhere() answer
 * true.
 */
#include "tools/uninstaller/InstalledElsewhere.h"

#include "core/DeletionGuard.h"

#include <algorithm>

namespace {

bool isFlatpak(const AppSources::Source& source) { return source.kind == AppSources::Kind::flatpak; }

// More than this many pieces: the whole word and each piece alone.
constexpr qsizetype kMostPiecesInRuns = 12;

} // namespace

QString InstalledElsewhere::foldedName(const QString& text)
{
    QString lower = text.toLower();
    for (QChar& c : lower) {
        if (c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') || c.isSpace())
            c = QLatin1Char(' ');
    }
    // SkipEmptyParts collapses runs of separators: "My--App_1.0" becomes "my app 1 0", and a text
    // of separators alone becomes empty.
    return lower.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

InstalledElsewhere::InstalledElsewhere(const AppSources::Source& self, const Lists& lists)
    : m_self(self), m_whole(lists.whole), m_grantedPlaces(lists.grantedPlaces)
{
    // Only an app that is not a Flatpak and whose entry differs from a default FileId is matched
    // by file identity, so other apps with a default entry are never taken for it.
    const bool hasFile = !isFlatpak(self) && self.entry != FileFacts::FileId{};
    for (const AppSources::Source& app : lists.apps) {
        // Another path to the same file (the same entry) is the app itself, not another install.
        if (app.path != self.path && !(hasFile && app.entry == self.entry))
            add(app.id, app.name, isFlatpak(app));
    }
    for (const AppSources::InstalledFlatpak& app : lists.flatpaks) {
        // The app's own install; the same id anywhere else is another install.
        if (!(isFlatpak(self) && app.id == self.id && app.installation == self.installation))
            add(app.id, {}, true);
    }
    // System programs and the user's own entries go through the same tests.
    for (const QList<AppSources::Program>* list : {&lists.programs, &lists.userEntries}) {
        for (const AppSources::Program& program : *list) {
            if (program.path == self.path)
                continue;
            // An entry that starts the app is the app.
            if (!program.exec.isEmpty() && AppSources::runs({program.name, program.exec, program.icon}, self))
                continue;
            // What the app's own installation exports for its id is the app.
            if (isFlatpak(self) && !program.installation.isEmpty() && program.installation == self.installation
                && program.id == self.id)
                continue;
            // A program on PATH may be the app's own file through a link.
            const bool mayBeSelf = hasFile && program.exec.isEmpty();
            // The PATH program is passed only when it may be a link to the app's file; any other
            // program is counted as other without reading the file system.
            add(program.id, program.name, !program.installation.isEmpty(), mayBeSelf ? program.path : QString(),
                program.program.isEmpty() ? QStringList() : QStringList{program.program});
        }
    }
}

void InstalledElsewhere::add(const QString& id, const QString& name, bool flatpak, const QString& program,
                             const QStringList& moreWords)
{
    // Each added other takes exactly one slot in m_programs, so every index stored in m_words,
    // m_idHolders or m_sandboxHolders is a valid index there.
    const qsizetype index = m_programs.size();
    m_programs << program;
    // Case-sensitive equality, and only for a dotted app id.
    if (DeletionGuard::isAppId(m_self.id) && id == m_self.id) {
        m_idHolders << index;
        // The sandbox is Flatpak's: only another Flatpak install shares it.
        if (flatpak || !isFlatpak(m_self))
            m_sandboxHolders << index;
    }
    QStringList words = QStringList{id} + moreWords;
    // "org.gnome.Calculator" also answers to "Calculator".
    if (DeletionGuard::isAppId(id))
        words << id.section(QLatin1Char('.'), -1);
    if (!name.isEmpty())
        words << name << QString(name).remove(QLatin1Char(' '));
    const auto own = [this, index](const QString& form) {
        QList<qsizetype>& owners = m_words[form];
        // Indexes are handed out in increasing order, so a repeat of the current index can only be
        // the last owner; checking last() is enough to keep each list free of duplicates.
        if (owners.isEmpty() || owners.last() != index)
            owners << index;
    };
    for (const QString& word : std::as_const(words)) {
        const QString folded = foldedName(word);
        if (folded.isEmpty())
            continue;
        own(folded);
        const QStringList pieces = folded.split(QLatin1Char(' '));
        // Every contiguous run up to `longest` pieces is filed. "chromium web browser" gives 6
        // runs: chromium, chromium web, chromium web browser, web, web browser, browser. Twelve
        // pieces give 78 runs; above twelve, only the single pieces (plus the whole text, filed
        // above).
        const qsizetype longest = pieces.size() > kMostPiecesInRuns ? 1 : pieces.size();
        for (qsizetype from = 0; from < pieces.size(); ++from) {
            for (qsizetype n = 1; n <= longest && from + n <= pieces.size(); ++n)
                own(pieces.mid(from, n).join(QLatin1Char(' ')));
        }
    }
}

bool InstalledElsewhere::isOther(qsizetype index) const
{
    const QString& program = m_programs[index];
    // No program to check means it was never a candidate for being the app through a link.
    if (program.isEmpty())
        return true;
    const auto it = m_checked.constFind(index);
    if (it != m_checked.constEnd())
        return *it;
    // leadsTo() reads the file system; the result is cached in the mutable m_checked, which is why
    // const queries change state and the object is not shared between threads.
    const bool other = !AppSources::leadsTo(program, m_self.entry);
    m_checked.insert(index, other);
    return other;
}

bool InstalledElsewhere::anyOther(const QList<qsizetype>& indexes) const
{
    return std::any_of(indexes.begin(), indexes.end(), [this](qsizetype i) { return isOther(i); });
}

bool InstalledElsewhere::holdsId() const { return !m_whole || anyOther(m_idHolders); }

bool InstalledElsewhere::holdsSandbox() const { return anyOther(m_sandboxHolders); }

bool InstalledElsewhere::answers(const QString& name) const
{
    if (!m_whole)
        return true;
    // Each form is folded the same way the stored words were, so case and separators do not
    // matter.
    const QStringList forms = DeletionGuard::wordForms(name);
    return std::any_of(forms.begin(), forms.end(), [this](const QString& form) {
        const auto it = m_words.constFind(foldedName(form));
        return it != m_words.constEnd() && anyOther(*it);
    });
}

bool InstalledElsewhere::grantedElsewhere(const QString& path) const
{
    if (!m_whole)
        return true;
    return std::any_of(m_grantedPlaces.begin(), m_grantedPlaces.end(), [&path](const QString& place) {
        // The '/' keeps a sibling with a longer name out: for path "/a/b", "/a/b/c" matches but
        // "/a/bc" does not.
        return place == path || place.startsWith(path + QLatin1Char('/'));
    });
}
