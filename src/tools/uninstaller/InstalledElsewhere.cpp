#include "tools/uninstaller/InstalledElsewhere.h"

#include "core/DeletionGuard.h"

#include <algorithm>

InstalledElsewhere::InstalledElsewhere(const AppSources::Source& self, const Lists& lists)
    : m_selfId(self.id), m_selfIsFlatpak(self.kind == AppSources::Kind::flatpak)
{
    for (const AppSources::Source& app : lists.apps) {
        if (app.path != self.path)
            add(app.id, app.name, app.kind == AppSources::Kind::flatpak);
    }
    for (const QString& id : lists.flatpakIds) {
        if (!m_selfIsFlatpak || id != self.id)
            add(id, {}, true);
    }
    // The same Flatpak app installed for the computer keeps using its data.
    if (m_selfIsFlatpak && lists.idOnComputer)
        add(self.id, self.name, true);
    for (const AppSources::Program& program : lists.programs) {
        const bool runsSelf = !program.exec.isEmpty() && AppSources::runs({program.name, program.exec, {}}, self);
        // Flatpak exports each app's launcher named by its id.
        const bool selfLauncher = m_selfIsFlatpak && program.exec.isEmpty() && program.id == self.id;
        if (runsSelf || selfLauncher || program.path == self.path)
            continue;
        add(program.id, program.name, false);
        if (!program.program.isEmpty())
            m_words.insert(DeletionGuard::foldedWord(program.program));
    }
}

void InstalledElsewhere::add(const QString& id, const QString& name, bool flatpak)
{
    // What a Flatpak app's id names (its sandbox first) only another Flatpak
    // installation shares; a program of the same id elsewhere keeps its data
    // elsewhere.
    if (DeletionGuard::isAppId(m_selfId) && id == m_selfId && (flatpak || !m_selfIsFlatpak))
        m_holdsId = true;
    QStringList words = {id};
    if (DeletionGuard::isAppId(id))
        words << id.section(QLatin1Char('.'), -1);
    if (!name.isEmpty())
        words << name << QString(name).remove(QLatin1Char(' '));
    for (const QString& word : words)
        m_words.insert(DeletionGuard::foldedWord(word));
}

bool InstalledElsewhere::answers(const QString& name) const
{
    const QStringList forms = DeletionGuard::wordForms(name);
    return std::any_of(forms.begin(), forms.end(), [this](const QString& form) { return m_words.contains(form); });
}
