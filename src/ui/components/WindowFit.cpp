#include "ui/components/WindowFit.h"

#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QScreen>

namespace {

// Room kept for a frame the window manager has not told yet: a title bar and
// thin borders.
constexpr QMargins frameAllowance(4, 40, 4, 4);

} // namespace

WindowFit::WindowFit(QObject* parent) : QObject(parent)
{
    m_store.setSingleShot(true);
    m_store.setInterval(400);
    connect(&m_store, &QTimer::timeout, this, &WindowFit::storeNow);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &WindowFit::storeNow);
}

WindowFit::~WindowFit() { storeNow(); }

QSize WindowFit::firstSize(QSize preferred, QSize minimum, QSize maximum, std::optional<QSize> remembered, QSize room)
{
    const QSize wanted = remembered && remembered->isValid() && !remembered->isEmpty() ? *remembered : preferred;
    return limit(wanted.expandedTo(minimum).boundedTo(maximum), room);
}

QSize WindowFit::limit(QSize wanted, QSize room) { return wanted.boundedTo(room).expandedTo(QSize(1, 1)); }

QSize WindowFit::room(QSize available, std::optional<QMargins> frame)
{
    const QMargins margins = frame.value_or(frameAllowance);
    return QSize(available.width() - margins.left() - margins.right(),
                 available.height() - margins.top() - margins.bottom());
}

QPoint WindowFit::centred(const QRect& available, std::optional<QMargins> frame, QSize size)
{
    const QSize free = room(available.size(), frame) - size;
    return available.topLeft() + QPoint(qMax(0, free.width() / 2), qMax(0, free.height() / 2));
}

QString WindowFit::defaultsKey(const QString& key) { return key + QStringLiteral("WindowSize"); }

std::optional<QRect> WindowFit::available() const
{
    if (!m_window || !m_window->screen())
        return std::nullopt;
    return m_window->screen()->availableGeometry();
}

std::optional<QMargins> WindowFit::frame() const
{
    if (!m_window)
        return std::nullopt;
    const QMargins margins = m_window->frameMargins();
    // A decorated window shows no margins until the window manager has framed it.
    if (!margins.isNull() || m_window->flags().testFlag(Qt::FramelessWindowHint))
        return margins;
    return std::nullopt;
}

QSize WindowFit::currentRoom() const
{
    const std::optional<QRect> area = available();
    return area ? room(area->size(), frame()) : QSize(unbounded, unbounded);
}

std::optional<QSize> WindowFit::remembered() const
{
    if (m_key.isEmpty())
        return std::nullopt;
    const QSize size = defaults().value(defaultsKey(m_key)).toSize();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

Defaults& WindowFit::defaults() const { return m_defaults ? *m_defaults : Defaults::shared(); }

void WindowFit::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_windowConnections))
        disconnect(c);
    m_windowConnections.clear();
    m_window = window;
    if (window) {
        m_windowConnections << connect(window, &QWindow::widthChanged, this, &WindowFit::windowResized)
                            << connect(window, &QWindow::heightChanged, this, &WindowFit::windowResized)
                            << connect(window, &QWindow::screenChanged, this, &WindowFit::refitLimits)
                            << connect(window, &QWindow::visibleChanged, this, [this](bool visible) {
                                   // Told before the window maps: it opens centred.
                                   if (visible) {
                                       refitLimits();
                                       place();
                                   } else
                                       storeNow();
                               });
    }
    emit windowChanged();
    refit();
}

template <typename T>
void WindowFit::setInput(T& field, const T& value, void (WindowFit::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
    refit();
}

void WindowFit::setKey(const QString& key)
{
    // A size still to be stored belongs to the old key.
    if (key != m_key)
        storeNow();
    setInput(m_key, key, &WindowFit::keyChanged);
}

void WindowFit::setPreferredSize(QSize size) { setInput(m_preferred, size, &WindowFit::preferredSizeChanged); }

void WindowFit::setMinimumSize(QSize size) { setInput(m_minimum, size, &WindowFit::minimumSizeChanged); }

void WindowFit::setMaximumSize(QSize size) { setInput(m_maximum, size, &WindowFit::maximumSizeChanged); }

void WindowFit::refit()
{
    const QSize size = firstSize(m_preferred, m_minimum, m_maximum, remembered(), currentRoom());
    const bool resized = size != m_size;
    // The limits before the size: a window manager holds a resize within the
    // limits it was last told, so a window that grows past its old maximum
    // would stay short.
    refitLimits();
    if (resized) {
        m_size = size;
        emit sizeChanged();
    }
    // A shown window the fit gave a new size stands centred again.
    if (resized && m_window && m_window->isVisible())
        place();
}

void WindowFit::place()
{
    const std::optional<QRect> area = available();
    if (!area)
        return;
    const std::optional<QMargins> margins = frame();
    const QPoint corner = centred(*area, margins, m_size.expandedTo(m_limitMinimum).boundedTo(m_limitMaximum));
    // A framed window moves by its inside's corner: window managers read a
    // move of a mapped window as the inside's, whatever the frame.
    if (m_window->isVisible() && margins)
        m_window->setPosition(corner + QPoint(margins->left(), margins->top()));
    else
        m_window->setFramePosition(corner);
}

void WindowFit::refitLimits()
{
    const QSize room = currentRoom();
    const QSize minimum = limit(m_minimum, room);
    // An unbounded window stays unbounded: the window manager maximises it.
    const QSize maximum = QSize(m_maximum.width() < unbounded ? qMin(m_maximum.width(), room.width()) : unbounded,
                                m_maximum.height() < unbounded ? qMin(m_maximum.height(), room.height()) : unbounded)
                              .expandedTo(minimum);
    if (minimum != m_limitMinimum || maximum != m_limitMaximum) {
        m_limitMinimum = minimum;
        m_limitMaximum = maximum;
        emit limitsChanged();
    }
}

void WindowFit::windowResized()
{
    if (m_key.isEmpty() || !m_window || !m_window->isVisible() || m_window->visibility() != QWindow::Windowed)
        return;
    m_pending = m_window->size();
    m_store.start();
}

void WindowFit::storeNow()
{
    m_store.stop();
    const std::optional<QSize> pending = std::exchange(m_pending, std::nullopt);
    if (!pending || m_key.isEmpty())
        return;
    const QSize size = *pending;
    if (defaults().value(defaultsKey(m_key)).toSize() != size)
        defaults().setValue(defaultsKey(m_key), size);
}
