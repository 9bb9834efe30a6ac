#pragma once

#include "ui/components/PaneKit.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// The texts, numbers and choices of the System Data pane: its header, the
// analysis progress, the group and item rows, the footer and its
// confirmation, the removal banner, the result overview and the empty state.
// Pure functions of the values they are given; the pane's model and rows feed
// them. The QML singleton gives the pane's files the constant texts and the
// few rules they bind to directly. Main thread only (the singleton).
class SystemDataRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Empty state.
    Q_PROPERTY(QString emptyHeadline READ emptyHeadline CONSTANT)
    Q_PROPERTY(QString emptyHeadlineNote READ emptyHeadlineNote CONSTANT)
    Q_PROPERTY(QString pendingLegend READ pendingLegend CONSTANT)
    Q_PROPERTY(QString scopeCaption READ scopeCaption CONSTANT)
    Q_PROPERTY(QFont captionFont READ captionFont CONSTANT) // 12 px semibold, tracking 0.4
    Q_PROPERTY(QVariantList scopeRows READ scopeRows CONSTANT)
    Q_PROPERTY(QString scopeSize READ scopeSize CONSTANT)
    Q_PROPERTY(QString emptyNote READ emptyNote CONSTANT)
    Q_PROPERTY(QString accessLabel READ accessLabel CONSTANT)
    Q_PROPERTY(QString grantTitle READ grantTitle CONSTANT)
    Q_PROPERTY(QColor usedFill READ usedFill CONSTANT)       // opaque grey, white level 0.3
    Q_PROPERTY(QColor freeFill READ freeFill CONSTANT)       // white at 0.1, the bar's free part
    Q_PROPERTY(QColor freeSwatch READ freeSwatch CONSTANT)   // white at 0.12
    Q_PROPERTY(QColor pendingOutline READ pendingOutline CONSTANT) // white at 0.3
    // Result view.
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(QString noPathText READ noPathText CONSTANT)
    Q_PROPERTY(QString footerExplanation READ footerExplanation CONSTANT)
    Q_PROPERTY(QString confirmCancelTitle READ confirmCancelTitle CONSTANT)
    Q_PROPERTY(QString confirmMoveTitle READ confirmMoveTitle CONSTANT)
    Q_PROPERTY(QColor trackFill READ trackFill CONSTANT)      // white at 0.1, progress track
    Q_PROPERTY(QColor groupHighlight READ groupHighlight CONSTANT) // white at 0.04
    Q_PROPERTY(QColor itemFill READ itemFill CONSTANT)       // white at 0.015
    Q_PROPERTY(QColor itemHoverFill READ itemHoverFill CONSTANT) // white at 0.03

public:
    // How a finding is labelled, in the order of the safety levels.
    enum class Tag { safe, review, shownOnly };
    // The three contents of the pane.
    enum Content { Empty, Analysing, Result };
    Q_ENUM(Content)
    // The header's one button.
    enum HeaderAction { Analyse, Reanalyse, Stop };
    Q_ENUM(HeaderAction)

    explicit SystemDataRules(QObject* parent = nullptr);
    static SystemDataRules* create(QQmlEngine*, QJSEngine*);

    // --- pane and header ----------------------------------------------------
    static Content content(bool isScanning, bool hasResult);
    static HeaderAction headerAction(bool isScanning, bool hasResult);
    static QString headerActionTitle(HeaderAction action);
    // "System Data", or "System Data · <total>" once a result exists.
    static QString headerTitle(bool hasResult, qint64 totalBytes);
    static QString statusLine(bool hasResult, qint64 removableBytes);

    // --- analysis progress ----------------------------------------------------
    // The engine's last message, "Measuring" before the first.
    static QString progressLabel(const QString& message);
    // The fraction × 100 truncated towards zero, then "%"; 0 for NaN.
    static QString progressPercent(double fraction);
    // The fill's share of the track: the fraction clamped to 0…1 (0 for NaN).
    static double progressFill(double fraction);

    // --- rows ------------------------------------------------------------------
    // A group's summary: shown-only when it has no findings or only protected
    // ones, review when one finding is review, else safe.
    static Tag groupTag(qint64 count, qint64 reviewCount, qint64 protectedCount);
    static QString tagText(Tag tag);
    static QColor tagColor(Tag tag);
    // The share × 100 rounded half away from zero, then "%" ("1%" for 0.005).
    static QString sharePercent(double share);
    // "1 item", "<n> items" (also for 0).
    static QString itemCount(qint64 count);
    static QString groupBoxHelp(const QString& categoryName);
    static QString noPathText();

    // --- footer and confirmation ---------------------------------------------
    static QString footerSummary(qint64 bytes, qint64 count);
    static QString footerExplanation();
    static QString footerButtonTitle(qint64 bytes);
    static QString confirmTitle(qint64 count);
    static QString confirmMessage(qint64 bytes);
    static QString confirmCancelTitle();
    static QString confirmMoveTitle();

    // --- removal banner ------------------------------------------------------------
    // Nothing moved while some entries finished unmoved: the warning look.
    static bool bannerWarns(qint64 movedCount, qint64 notMovedCount);
    static QString bannerSymbol(bool warns);
    static QColor bannerColor(bool warns);
    static QString bannerTitle(qint64 bytes, qint64 movedCount, qint64 notMovedCount);
    static QString bannerDetail(qint64 movedCount, qint64 notMovedCount, int trashItemCount);
    static bool bannerShowsEmptyTrash(bool warns, int trashItemCount, bool trashReadable);
    static QString emptyTrashTitle(bool isEmptying);

    // --- overview ------------------------------------------------------------------
    static QString removableKey(qint64 bytes);
    static QString shownOnlyKey(qint64 bytes);
    // removable ÷ max(total, 1), clamped to 0…1.
    static double removableShare(qint64 removable, qint64 total);
    // "System Data", or "<name> · <bytes>" for the highlighted group.
    static QString chartSubtitle(const QString& highlightedName, bool matched, qint64 groupBytes);
    // "<n> item(s)", with " · macOS needs these" for a protected subcategory.
    static QString legendSubtitle(qint64 count, bool protectedByDefault);

    // --- empty state ---------------------------------------------------------------
    static QString emptyHeadline();
    static QString emptyHeadlineNote();
    static QString usedLegend(qint64 usedBytes);
    static QString freeLegend(qint64 freeBytes);
    static QString pendingLegend();
    // used ÷ total clamped to 0…1; 0 when total ≤ 0.
    static double usedFraction(qint64 usedBytes, qint64 totalBytes);
    static QString scopeCaption();
    static QFont captionFont();
    struct ScopeRow {
        QString title;
        Tag tag;
    };
    static QList<ScopeRow> scopeRowList();
    static QString scopeSize();
    static QString emptyNote();
    static QString accessLabel();
    static QString accessStatus(bool granted);
    static QColor accessColor(bool granted);
    static bool showsGrant(bool granted) { return !granted; }
    static QString grantTitle();

    // The column titles of the result list (a ColumnHeader list).
    static QList<ColumnSpec> columnSpecs();
    static QVariantList columns();

    static QColor usedFill();
    static QColor freeFill();
    static QColor freeSwatch();
    static QColor pendingOutline();
    static QColor trackFill();
    static QColor groupHighlight();
    static QColor itemFill();
    static QColor itemHoverFill();
    static QVariantList scopeRows();

    // For QML bindings.
    Q_INVOKABLE static QString usedLegendText(qint64 usedBytes) { return usedLegend(usedBytes); }
    Q_INVOKABLE static QString freeLegendText(qint64 freeBytes) { return freeLegend(freeBytes); }
    Q_INVOKABLE static double usedShare(qint64 usedBytes, qint64 totalBytes) { return usedFraction(usedBytes, totalBytes); }
    Q_INVOKABLE static QString accessStatusText(bool granted) { return accessStatus(granted); }
    Q_INVOKABLE static QColor accessStatusColor(bool granted) { return accessColor(granted); }
    Q_INVOKABLE static bool offersGrant(bool granted) { return showsGrant(granted); }
    Q_INVOKABLE static QString emptyTrashButtonTitle(bool isEmptying) { return emptyTrashTitle(isEmptying); }
    Q_INVOKABLE static QColor groupFill(bool highlighted, bool hovered);
    Q_INVOKABLE static QColor itemRowFill(bool hovered) { return hovered ? itemHoverFill() : itemFill(); }
    Q_INVOKABLE static QString percentText(double share) { return sharePercent(share); }
};
