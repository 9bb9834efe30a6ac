#include "tools/uninstaller/InstalledElsewhere.h"

#include "core/DeletionGuard.h"

#include <algorithm>

namespace {

bool isFlatpak(const AppSources::Source& source) { return source.kind == AppSources::Kind::flatpak; }

} // namespace

InstalledElsewhere::InstalledElsewhere(const AppSources::Source& self, const Lists& lists)
    : m_self(self), m_whole(lists.whole)
{
    const bool hasFile = !isFlatpak(self) && self.entry != FileFacts::FileId{};
    for (const AppSources::Source& app : lists.apps) {
        if (app.path != self.path && !(hasFile && app.entry == self.entry))
            add(app.id, app.name, isFlatpak(app));
    }
    for (const QString& id : lists.flatpakIds) {
        if (!isFlatpak(self) || id != self.id)
            add(id, {}, true);
    }
    // The same Flatpak app installed for the computer keeps using its data.
    if (isFlatpak(self) && lists.idOnComputer)
        add(self.id, self.name, true);
    for (const QList<AppSources::Program>* list : {&lists.programs, &lists.userEntries}) {
        for (const AppSources::Program& program : *list) {
            if (program.path == self.path)
                continue;
            // An entry that starts the app is the app.
            if (!program.exec.isEmpty() && AppSources::runs({program.name, program.exec, program.icon}, self))
                continue;
            // What a Flatpak installation exports for the app's id is that
            // app: this one, or its install for the computer (idOnComputer).
            if (isFlatpak(self) && !program.installation.isEmpty() && program.id == self.id)
                continue;
            // A program on PATH may be the app's own file through a link.
            const bool mayBeSelf = hasFile && program.exec.isEmpty();
            add(program.id, program.name, false, mayBeSelf ? program.path : QString(),
                program.program.isEmpty() ? QStringList() : QStringList{program.program});
        }
    }
}

void InstalledElsewhere::add(const QString& id, const QString& name, bool flatpak, const QString& program,
                             const QStringList& moreWords)
{
    const qsizetype index = m_programs.size();
    m_programs << program;
    if (DeletionGuard::isAppId(m_self.id) && id == m_self.id) {
        m_idHolders << index;
        // The sandbox is Flatpak's: only another Flatpak install shares it.
        if (flatpak || !isFlatpak(m_self))
            m_sandboxHolders << index;
    }
    QStringList words = QStringList{id} + moreWords;
    if (DeletionGuard::isAppId(id))
        words << id.section(QLatin1Char('.'), -1);
    if (!name.isEmpty())
        words << name << QString(name).remove(QLatin1Char(' '));
    for (const QString& word : std::as_const(words)) {
        QList<qsizetype>& owners = m_words[DeletionGuard::foldedWord(word)];
        if (owners.isEmpty() || owners.last() != index)
            owners << index;
    }
}

bool InstalledElsewhere::isOther(qsizetype index) const
{
    const QString& program = m_programs[index];
    if (program.isEmpty())
        return true;
    const auto it = m_checked.constFind(index);
    if (it != m_checked.constEnd())
        return *it;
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
    const QStringList forms = DeletionGuard::wordForms(name);
    return std::any_of(forms.begin(), forms.end(), [this](const QString& form) {
        const auto it = m_words.constFind(form);
        return it != m_words.constEnd() && anyOther(*it);
    });
}
