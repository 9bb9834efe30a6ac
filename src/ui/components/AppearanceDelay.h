#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The wait of DelayedAppearance: `shown` becomes true once `active` has been
// true for `delay` milliseconds without a break. When `active` becomes false,
// `shown` becomes false at once and the wait is cancelled; the next time it
// becomes true the full wait starts again. Main thread only.
class AppearanceDelay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
public:
    explicit AppearanceDelay(QObject* parent = nullptr);

    // The standard wait before a busy indicator appears, so that short waits
    // show none.
    static constexpr int defaultDelay = 400;

    bool isActive() const { return m_active; }
    void setActive(bool active);
    // Milliseconds; a change during a wait starts that wait again.
    int delay() const { return m_timer.interval(); }
    void setDelay(int ms);
    bool isShown() const { return m_shown; }

signals:
    void activeChanged();
    void delayChanged();
    void shownChanged();

private:
    void setShown(bool shown);

    QTimer m_timer;
    bool m_active = false;
    bool m_shown = false;
};
