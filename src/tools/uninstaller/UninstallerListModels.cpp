/*
 * Two list models feed the uninstaller's views: one holds installed applications that pass a
 * case-insensitive name search, largest first; the other holds an app's leftovers, with their
 * selection and locks kept as sets keyed by each leftover's id. The show() methods replace all
 * rows with a model reset. locksChanged() and selectionChanged() change only the id sets and
 * signal the affected roles for every row, so the rows themselves stay. Category texts come from
 * PlatformWords, looked up by the category's integer value.
 */
#include "tools/uninstaller/UninstallerListModels.h"

#include "platform/PlatformWords.h"
#include "platform/Texts.h"

#include <algorithm>

// --- applications -----------------------------------------------------------

UninstallerAppsModel::UninstallerAppsModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat, so any valid parent has no children.
int UninstallerAppsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant UninstallerAppsModel::data(const QModelIndex& index, int role) const
{
    // checkIndex turns away an index that is out of range or has a parent, so m_rows[index.row()]
    // below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AppInfo& app = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return app.name;
    case BundleIDRole:
        return app.bundleID;
    case AppSizeRole:
        return double(app.appSize);
    case PathRole:
        return app.appURL;
    case IconRole:
        return QVariant::fromValue(app.icon);
    case IconNameRole:
        return app.iconName;
    case IdTextRole:
        return idText(app);
    default:
        return {};
    }
}

QHash<int, QByteArray> UninstallerAppsModel::roleNames() const
{
    return {{NameRole, "name"}, {BundleIDRole, "bundleID"}, {AppSizeRole, "appSize"}, {PathRole, "path"},
            {IconRole, "icon"}, {IconNameRole, "iconName"}, {IdTextRole, "idText"}};
}

QString UninstallerAppsModel::idText(const AppInfo& app)
{
    // For example, a bundleID "org.x" with installation name "user" gives "org.x · user"; with no
    // installation name the id stands alone.
    return app.installationName.isEmpty() ? app.bundleID : app.bundleID + QStringLiteral(" \u00B7 ") + app.installationName;
}

bool UninstallerAppsModel::passes(const QString& name, const QString& search)
{
    // An empty search lets every name pass.
    return search.isEmpty() || name.contains(search, Qt::CaseInsensitive);
}

void UninstallerAppsModel::show(const QList<AppInfo>& apps, const QString& search)
{
    QList<AppInfo> rows;
    for (const AppInfo& app : apps) {
        if (passes(app.name, search))
            rows << app;
    }
    // The stable sort keeps apps of equal size in the order they came in.
    std::stable_sort(rows.begin(), rows.end(), [](const AppInfo& a, const AppInfo& b) { return a.appSize > b.appSize; });
    // Only ids are compared, in order: the same apps in the same order leave the model untouched,
    // even when their other fields differ.
    const bool same = std::equal(rows.begin(), rows.end(), m_rows.begin(), m_rows.end(),
                                 [](const AppInfo& a, const AppInfo& b) { return a.id == b.id; });
    if (same)
        return;
    // A full reset is used because the filtered rows may differ in any position.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- leftovers ----------------------------------------------------------------

UninstallerLeftoversModel::UninstallerLeftoversModel(QObject* parent) : QAbstractListModel(parent) {}

int UninstallerLeftoversModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UninstallerLeftoversModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ResidualFile& leftover = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return leftover.url.section(QLatin1Char('/'), -1);
    case FolderRole:
        // The parent folder, passed through Texts::tildePath, with a trailing slash.
        return Texts::tildePath(leftover.url.section(QLatin1Char('/'), 0, -2)) + QLatin1Char('/');
    case PathRole:
        return leftover.url;
    case CategoryRole:
        return title(leftover.category);
    case NoteRole:
        return note(leftover.category);
    case KeptByDefaultRole:
        return isKeptByDefault(leftover.category);
    case SizeRole:
        return double(leftover.size);
    case SelectedRole:
        // Selection is looked up by id, so it survives reordering and is unaffected by rows it
        // does not name.
        return m_selected.contains(leftover.id);
    case TipRole:
        return tip(leftover.category);
    case LockedRole:
        return m_locks.contains(leftover.id);
    case ReasonRole:
        // QHash::value gives an empty string for an id with no lock.
        return m_locks.value(leftover.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> UninstallerLeftoversModel::roleNames() const
{
    return {{NameRole, "name"},         {FolderRole, "folder"},
            {PathRole, "path"},         {CategoryRole, "category"},
            {NoteRole, "note"},         {KeptByDefaultRole, "keptByDefault"},
            {SizeRole, "size"},         {SelectedRole, "selected"},
            {TipRole, "tip"},           {LockedRole, "locked"},
            {ReasonRole, "reason"}};
}

void UninstallerLeftoversModel::show(const QList<ResidualFile>& leftovers, const QSet<QUuid>& selected,
                                     const QHash<QUuid, QString>& locks)
{
    beginResetModel();
    m_rows = leftovers;
    m_selected = selected;
    m_locks = locks;
    endResetModel();
}

void UninstallerLeftoversModel::locksChanged(const QSet<QUuid>& selected, const QHash<QUuid, QString>& locks)
{
    m_selected = selected;
    m_locks = locks;
    // The row range runs from index(0) to the last row, so it needs at least one row; with none,
    // index(-1) would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole, LockedRole, ReasonRole});
}

void UninstallerLeftoversModel::selectionChanged(const QSet<QUuid>& selected)
{
    m_selected = selected;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {SelectedRole});
}

bool UninstallerLeftoversModel::isKeptByDefault(Category category)
{
    // Preferences and app support are kept by default; every other category is not.
    return category == Category::preferences || category == Category::appSupport;
}

QString UninstallerLeftoversModel::title(Category category) { return PlatformWords::leftoverKindTitle(int(category)); }

QString UninstallerLeftoversModel::note(Category category) { return PlatformWords::leftoverKindNote(int(category)); }

QString UninstallerLeftoversModel::tip(Category category) { return PlatformWords::leftoverKindTip(int(category)); }
