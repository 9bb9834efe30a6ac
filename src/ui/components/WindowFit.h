#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Defaults;

// Fits a top-level window to the screen it opens on. Its first size is the
// size remembered for it (when it has a key) or its preferred size, kept
// within its minimum and maximum and then within the screen's available area
// less the window's frame; its minimum, and a maximum that is not unbounded,
// are kept within that area too, so no part of the window need lie off
// screen. With a key, the size the user gives
// the window in its normal state is remembered (Defaults, "<key>WindowSize")
// for the next launch.
//
// The fit places the window itself, centred on the screen with its frame
// (the frame's top-left corner is what it sets, which every window manager
// honours) as it shows and whenever the fit gives the shown window a new
// size; the user's moves are left alone. `size`
// changes only with the inputs (not with the user's resizing), so a window
// binds its size to it:
//
//   Window {
//       id: window
//       WindowFit { id: fit; window: window; key: "main"; preferredSize: Qt.size(1100, 740)
//                   minimumSize: Qt.size(920, 660) }
//       width: fit.size.width; height: fit.size.height
//       minimumWidth: fit.minimum.width; minimumHeight: fit.minimum.height
//       maximumWidth: fit.maximum.width; maximumHeight: fit.maximum.height
//   }
//
// Main thread only.
class WindowFit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QSizeF preferredSize READ preferredSizeF WRITE setPreferredSize NOTIFY preferredSizeChanged)
    Q_PROPERTY(QSizeF minimumSize READ minimumSizeF WRITE setMinimumSize NOTIFY minimumSizeChanged)
    Q_PROPERTY(QSizeF maximumSize READ maximumSizeF WRITE setMaximumSize NOTIFY maximumSizeChanged)
    Q_PROPERTY(QSize size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QSize minimum READ minimum NOTIFY limitsChanged)
    Q_PROPERTY(QSize maximum READ maximum NOTIFY limitsChanged)
public:
    // The largest side a window may have (QML: WindowFit.Unbounded).
    enum Limit { Unbounded = 16777215 };
    Q_ENUM(Limit)
    static constexpr int unbounded = Unbounded;

    explicit WindowFit(QObject* parent = nullptr);
    ~WindowFit() override;

    // The rules, as pure functions of their inputs. `room` is the screen's
    // available size less the window's frame.
    // The first size: `remembered` (when given) or `preferred`, within
    // minimum and maximum, then within `room`.
    static QSize firstSize(QSize preferred, QSize minimum, QSize maximum, std::optional<QSize> remembered, QSize room);
    // A limit kept within `room`.
    static QSize limit(QSize wanted, QSize room);
    // The room for a window's content: `available` less `frame`; an unknown
    // frame (a window not yet decorated) counts as a title bar and thin
    // borders (40 px above, 4 px on the other sides).
    static QSize room(QSize available, std::optional<QMargins> frame);
    // Where the frame's top-left corner goes for a window of content `size`
    // to stand centred in `available` with its frame (the allowance when
    // unknown).
    static QPoint centred(const QRect& available, std::optional<QMargins> frame, QSize size);
    // The key in Defaults under which the size of `key` is kept.
    static QString defaultsKey(const QString& key);

    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    QString key() const { return m_key; }
    void setKey(const QString& key);
    // QML gives sizes as Qt.size(), in whole pixels.
    QSizeF preferredSizeF() const { return m_preferred; }
    void setPreferredSize(const QSizeF& size) { setPreferredSize(size.toSize()); }
    QSizeF minimumSizeF() const { return m_minimum; }
    void setMinimumSize(const QSizeF& size) { setMinimumSize(size.toSize()); }
    QSizeF maximumSizeF() const { return m_maximum; }
    void setMaximumSize(const QSizeF& size) { setMaximumSize(size.toSize()); }

    QSize preferredSize() const { return m_preferred; }
    void setPreferredSize(QSize size);
    QSize minimumSize() const { return m_minimum; }
    void setMinimumSize(QSize size);
    QSize maximumSize() const { return m_maximum; }
    void setMaximumSize(QSize size);

    QSize size() const { return m_size; }
    QSize minimum() const { return m_limitMinimum; }
    QSize maximum() const { return m_limitMaximum; }

    // The delay between the user's last resize and its being stored
    // (milliseconds; tests may shorten it). A pending size is stored at once
    // when the window hides or the fit goes away.
    void setStoreDelay(int ms) { m_store.setInterval(ms); }
    // The store sizes are remembered in (default: Defaults::shared()).
    void setDefaults(Defaults* defaults) { m_defaults = defaults; }

signals:
    void windowChanged();
    void keyChanged();
    void preferredSizeChanged();
    void minimumSizeChanged();
    void maximumSizeChanged();
    void sizeChanged();
    void limitsChanged();

private:
    template <typename T>
    void setInput(T& field, const T& value, void (WindowFit::*changed)());
    std::optional<QRect> available() const;
    std::optional<QMargins> frame() const;
    QSize currentRoom() const;
    std::optional<QSize> remembered() const;
    void refit();
    void refitLimits();
    void place();
    void windowResized();
    void storeNow();
    Defaults& defaults() const;

    QPointer<QQuickWindow> m_window;
    QString m_key;
    QSize m_preferred{640, 480};
    QSize m_minimum{0, 0};
    QSize m_maximum{unbounded, unbounded};
    QSize m_size{640, 480};
    QSize m_limitMinimum{0, 0};
    QSize m_limitMaximum{unbounded, unbounded};
    QTimer m_store;
    std::optional<QSize> m_pending; // the size to store, in the normal state
    Defaults* m_defaults = nullptr;
    QList<QMetaObject::Connection> m_windowConnections;
};
