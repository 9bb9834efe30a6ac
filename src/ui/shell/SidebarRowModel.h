#pragma once

#include "ui/components/Sections.h"
#include "ui/shell/SidebarRules.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Everything one sidebar row shows, kept current by AppShellModel from the
// services it observes: the tool, whether it is the shown one, its size or
// percent, its tooltip and what it is doing. SidebarRow.qml draws it.
//
// Main thread only.
class SidebarRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppShellModel")
    Q_PROPERTY(Sections::Section section READ section CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The symbol name; empty for the Smart Scan, which draws the product glyph.
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY changed)
    // The size or percent shown when no activity is (empty: none).
    Q_PROPERTY(QString trailing READ trailingValue NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(ActivityKind activityKind READ activityKind NOTIFY changed)
    Q_PROPERTY(bool showsLoader READ showsLoader NOTIFY changed)
    // What the right side shows, and its text.
    Q_PROPERTY(TrailingKind trailingKind READ trailingKind NOTIFY changed)
    Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)

public:
    enum ActivityKind { Idle, Running, Progress, Finished };
    Q_ENUM(ActivityKind)
    enum TrailingKind { NoTrailing, ValueTrailing, PercentTrailing, FinishedTrailing };
    Q_ENUM(TrailingKind)

    SidebarRowModel(Sections::Section section, QObject* parent);

    Sections::Section section() const { return m_section; }
    QString key() const { return Sections::key(m_section); }
    QString title() const { return Sections::title(m_section); }
    QString symbol() const { return Sections::symbol(m_section); }
    bool isSelected() const { return m_isSelected; }
    std::optional<QString> trailing() const { return m_trailing; }
    QString trailingValue() const { return m_trailing.value_or(QString()); }
    std::optional<QString> help() const { return m_help; }
    QString tooltip() const { return SidebarRules::tooltip(m_section, m_help); }
    SidebarRules::Activity activity() const { return m_activity; }
    ActivityKind activityKind() const;
    bool showsLoader() const { return SidebarRules::showsLoader(m_activity.kind); }
    TrailingKind trailingKind() const;
    QString trailingText() const { return SidebarRules::trailingPart(m_activity, m_trailing).text; }

    // Sets every field at once; emits changed() when one differs.
    void update(bool isSelected, std::optional<QString> trailing, std::optional<QString> help,
                SidebarRules::Activity activity);

signals:
    void changed();

private:
    Sections::Section m_section;
    bool m_isSelected = false;
    std::optional<QString> m_trailing;
    std::optional<QString> m_help;
    SidebarRules::Activity m_activity;
};
