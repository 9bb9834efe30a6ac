#pragma once

#include "core/AppState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The clean footer over one AppState: the selection's summary and caption
// (the caption follows the Trash setting), the Clean button (waiting while a
// clean or a put-back runs), while a clean runs its progress line, bar value
// and current item, and Stop, and after a clean that removed nothing the
// warning line under it.
// Main thread only.
class CleanFooterModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState* appState READ appState WRITE setAppState NOTIFY appStateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    // The caption is drawn in the warning colour.
    Q_PROPERTY(bool captionWarns READ captionWarns NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(bool showsStop READ showsStop NOTIFY changed)
    Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
    Q_PROPERTY(qreal barValue READ barValue NOTIFY changed)
    Q_PROPERTY(QString nameLine READ nameLine NOTIFY changed)
    // Under the footer after a clean that removed nothing; empty otherwise.
    Q_PROPERTY(QString nothingRemovedLine READ nothingRemovedLine NOTIFY changed)

public:
    explicit CleanFooterModel(QObject* parent = nullptr);

    AppState* appState() const { return m_state; }
    void setAppState(AppState* state);

    QString summary() const;
    QString caption() const;
    bool captionWarns() const;
    QString buttonTitle() const;
    bool buttonEnabled() const;
    bool showsProgress() const;
    bool showsStop() const;
    QString progressLine() const;
    qreal barValue() const;
    QString nameLine() const;
    QString nothingRemovedLine() const;

    // The Clean button: asks AppState to clean (which may raise the alert);
    // nothing while the button is disabled.
    Q_INVOKABLE void clean();
    // Stop: cancels the running clean; nothing when none runs.
    Q_INVOKABLE void stopCleaning();

signals:
    void appStateChanged();
    void changed();

private:
    bool isCleaning() const;

    QPointer<AppState> m_state;
};
