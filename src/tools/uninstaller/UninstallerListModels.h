#pragma once

#include "tools/uninstaller/UninstallerEngine.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The rows of the uninstaller's application list: the applications the
// search lets through, largest first (stable over the engine's name order).
// Main thread only.
class UninstallerAppsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by UninstallerPaneModel")
public:
    enum Role { NameRole = Qt::UserRole + 1, BundleIDRole, AppSizeRole, PathRole, IconRole, IconNameRole, IdTextRole };
    using AppInfo = UninstallerEngine::AppInfo;

    explicit UninstallerAppsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows for `apps` (in name order) and `search`: a reset only when
    // the rows differ from those shown.
    void show(const QList<AppInfo>& apps, const QString& search);
    const QList<AppInfo>& rows() const { return m_rows; }

    // Whether `search` lets `name` through: empty, or contained ignoring case.
    static bool passes(const QString& name, const QString& search);
    // The app's identifier as a row shows it: with the installation it is
    // in when that is not the user's ("org.example.App · system").
    static QString idText(const AppInfo& app);

private:
    QList<AppInfo> m_rows;
};

// The rows of one application's leftovers, in the engine's order, with the
// pane's selection and the leftovers Uninstall would not take (locked, with
// why). Main thread only.
class UninstallerLeftoversModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by UninstallerPaneModel")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        FolderRole,
        PathRole,
        CategoryRole,
        NoteRole,
        KeptByDefaultRole,
        SizeRole,
        SelectedRole,
        TipRole,
        LockedRole, // Uninstall would not take it: it cannot be ticked
        ReasonRole  // why; empty for a leftover it can take
    };
    using ResidualFile = UninstallerEngine::ResidualFile;
    using Category = UninstallerEngine::ResidualCategory;

    explicit UninstallerLeftoversModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void show(const QList<ResidualFile>& leftovers, const QSet<QUuid>& selected,
              const QHash<QUuid, QString>& locks = {});
    // The selection, or the selection and the locks, changed (same rows).
    void selectionChanged(const QSet<QUuid>& selected);
    void locksChanged(const QSet<QUuid>& selected, const QHash<QUuid, QString>& locks);
    const QList<ResidualFile>& rows() const { return m_rows; }

    // Categories left unselected when leftovers are found: Preferences and App Support.
    static bool isKeptByDefault(Category category);
    // A category's title, what it is ("Rebuilt on next launch") and its
    // tooltip, in the words of the selected system (PlatformWords).
    static QString title(Category category);
    static QString note(Category category);
    static QString tip(Category category);

private:
    QList<ResidualFile> m_rows;
    QSet<QUuid> m_selected;
    QHash<QUuid, QString> m_locks;
};
