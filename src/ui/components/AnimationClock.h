#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// The one clock that every time-driven drawing reads, so that indicators of
// one kind move in step, and the Reduce Motion preference they honour.
//
// time() is in seconds since 1 January 2001, 00:00:00 UTC. While the clock
// ticks, time() is the time of the latest tick, so every drawing of one frame
// reads the same value.
//
// The clock ticks only while at least one subscriber needs it (a visible,
// moving indicator), at most 30 times a second (every 34 ms); each tick emits
// tick() and subscribers redraw then. Main thread only; drawings may read
// time() from the render thread while the main thread waits for them.
class AnimationClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool ticking READ isTicking NOTIFY tickingChanged)
public:
    // Not default-constructible on purpose: Qt 6.4 makes a QML singleton
    // with the default constructor when there is one, ignoring create().
    explicit AnimationClock(QObject* parent);

    static AnimationClock& shared();
    static AnimationClock* create(QQmlEngine*, QJSEngine*);

    // Seconds since the reference date: of the latest tick while ticking,
    // else of now.
    double time() const;
    // Now, from the time source (the wall clock unless a test set one).
    double now() const;
    // The wall clock in seconds since 1 January 2001 UTC.
    static double wallTime();
    // Replaces the wall clock (tests freeze time with it); empty restores it.
    void setTimeSource(std::function<double()> source);

    // Whether indicators show their still pictures. Starts as the desktop's
    // preference (Motion::reduceMotion()); tests may change it.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // A subscriber needs ticks until it unsubscribes (or is destroyed, which
    // unsubscribes it). Subscribing twice counts once.
    void subscribe(QObject* subscriber);
    void unsubscribe(QObject* subscriber);
    int subscriberCount() const { return int(m_subscribers.size()); }
    bool isTicking() const { return m_timer.isActive(); }

    static constexpr int maxFramesPerSecond = 30;
    // Milliseconds between ticks: the next whole millisecond above 1000/30.
    static constexpr int tickInterval = 34;

signals:
    void tick();
    void reduceMotionChanged();
    void tickingChanged();

private:
    void onTimer();
    void updateTimer();

    QTimer m_timer;
    QSet<QObject*> m_subscribers;
    std::function<double()> m_source;
    double m_tickTime = 0;
    bool m_reduceMotion = false;
};
