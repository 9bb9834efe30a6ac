#include "platform/FolderPicker.h"

#include <QAbstractItemView>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QStyleFactory>
#include <QUrl>
#include <QWindow>

namespace FolderPicker {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

Chooser& chooser()
{
    static Chooser instance;
    return instance;
}

// One portal request: waits for its Response signal and answers once.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, Answer answer, std::function<void()> unavailable)
        : m_bus(std::move(bus)), m_answer(std::move(answer)), m_unavailable(std::move(unavailable))
    {
    }

    // Listens on the request object `path` (the one the portal names the
    // request by); the former one, if any, no longer.
    void listen(const QString& path)
    {
        if (path == m_path)
            return;
        if (!m_path.isEmpty())
            m_bus.disconnect(kPortal, m_path, kRequest, QStringLiteral("Response"), this,
                             SLOT(response(uint, QVariantMap)));
        m_path = path;
        m_bus.connect(kPortal, m_path, kRequest, QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    void turnedDown()
    {
        if (std::exchange(m_done, true))
            return;
        m_unavailable();
        deleteLater();
    }

public slots:
    // 0: chosen, 1: cancelled, 2: ended otherwise.
    void response(uint code, const QVariantMap& results)
    {
        if (std::exchange(m_done, true))
            return;
        QStringList folders;
        if (code == 0) {
            for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
                const QUrl url(uri);
                if (url.isLocalFile())
                    folders.append(QDir::cleanPath(url.toLocalFile()));
            }
        }
        m_answer(folders);
        deleteLater();
    }

private:
    QDBusConnection m_bus;
    Answer m_answer;
    std::function<void()> m_unavailable;
    QString m_path;
    bool m_done = false;
};

// Our dialog, whose accept takes only what the user picked: Return (or the
// button) before anything was selected, typed, or gone into takes nothing
// and leaves the dialog open, where the toolkit's dialog would take the
// folder it shows, the home folder it opened at.
class FolderDialog final : public QFileDialog {
public:
    FolderDialog() : QFileDialog(nullptr, title(), QDir::homePath()), m_start(QDir::homePath()) {}

    void accept() override
    {
        if (nothingPicked())
            return;
        QFileDialog::accept();
    }

private:
    bool nothingPicked() const
    {
        for (const QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            const QString name = view->objectName();
            if ((name == QLatin1String("listView") || name == QLatin1String("treeView")) && view->selectionModel()
                && view->selectionModel()->hasSelection())
                return false;
        }
        const auto* typed = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (typed && !typed->text().trimmed().isEmpty())
            return false;
        return QDir(directory().absolutePath()) == QDir(m_start);
    }

    QString m_start;
};

// The chooser now open: our dialog, or a request to the portal not yet answered.
QPointer<QFileDialog>& openDialogSlot()
{
    static QPointer<QFileDialog> dialog;
    return dialog;
}
QPointer<QObject>& openRequestSlot()
{
    static QPointer<QObject> request;
    return request;
}

// The window the chooser belongs to: the one the user asked from.
QWindow* askingWindow()
{
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->type() == Qt::Window)
            return window;
    }
    return nullptr;
}

void showDialog(const Answer& answer, const QPalette& look)
{
    QFileDialog* dialog = makeDialog(look);
    openDialogSlot() = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Kept above the window it was asked from, which it blocks while open
    // (open() makes it window-modal): a click there neither raises that
    // window over it nor asks for a second one.
    if (QWindow* over = askingWindow()) {
        dialog->winId();
        if (QWindow* own = dialog->windowHandle())
            own->setTransientParent(over);
    }
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        QStringList folders;
        if (result == QDialog::Accepted) {
            for (const QString& path : dialog->selectedFiles())
                folders.append(QDir::cleanPath(path));
        }
        answer(folders);
    });
    dialog->open();
}

} // namespace

QString title() { return QStringLiteral("Choose a Folder"); }
QString acceptLabel() { return QStringLiteral("Scan This Folder"); }
QString message() { return QStringLiteral("Morvane reads only the folders listed here."); }

void setChooser(Chooser value) { chooser() = std::move(value); }

bool askPortal(const QDBusConnection& bus, const Answer& answer, const std::function<void()>& unavailable)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface* names = bus.interface();
    if (!names->isServiceRegistered(kPortal).value() && !names->activatableServiceNames().value().contains(kPortal))
        return false;

    // The portal names the request after the caller and this token; listening
    // before asking catches an answer that comes at once.
    const QString token = QStringLiteral("morvane%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    auto* request = new PortalRequest(bus, answer, unavailable);
    openRequestSlot() = request;
    request->listen(kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QByteArray home = QFile::encodeName(QDir::homePath());
    home.append('\0');
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("accept_label"), acceptLabel()},
                              {QStringLiteral("modal"), true},
                              {QStringLiteral("multiple"), true},
                              {QStringLiteral("directory"), true},
                              {QStringLiteral("current_folder"), home}};
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                       QStringLiteral("OpenFile"));
    // The window it belongs to, where the desktop can be told (X11).
    QString parent;
    if (QWindow* over = askingWindow(); over && QGuiApplication::platformName() == QLatin1String("xcb"))
        parent = QStringLiteral("x11:") + QString::number(over->winId(), 16);
    call << parent << title() << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request, watcher] {
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError())
            request->turnedDown();
        else
            request->listen(reply.value().path());
    });
    return true;
}

QFileDialog* makeDialog(const QPalette& look)
{
    auto* dialog = new FolderDialog;
    // The dialog of the toolkit itself: the system's dialogs choose one folder only.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel());
    dialog->setWindowModality(Qt::ApplicationModal);
    if (look != QPalette()) {
        // A style that draws with the palette given, whatever the desktop's theme.
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
            style->setParent(dialog);
            dialog->setStyle(style);
            for (QWidget* child : dialog->findChildren<QWidget*>())
                child->setStyle(style);
        }
        dialog->setPalette(look);
    }
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>(Qt::FindChildrenRecursively)) {
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    // The sentence in the dialog's body, under the list.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* note = new QLabel(message(), dialog);
        note->setObjectName(QStringLiteral("message"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return dialog;
}

QFileDialog* openDialog() { return openDialogSlot(); }

void choose(QObject* context, Answer answer, const QPalette& look)
{
    // One chooser at a time: asked again, the open one comes forward.
    if (QFileDialog* open = openDialogSlot()) {
        open->raise();
        open->activateWindow();
        return;
    }
    if (openRequestSlot())
        return; // the desktop's chooser is up; it answers once
    QPointer<QObject> guard(context);
    Answer guarded = [guard, answer = std::move(answer)](const QStringList& folders) {
        if (guard)
            answer(folders);
    };
    if (chooser()) {
        chooser()(guarded);
        return;
    }
    const auto dialog = [guarded, look] { showDialog(guarded, look); };
    if (!askPortal(QDBusConnection::sessionBus(), guarded, dialog))
        dialog();
}

} // namespace FolderPicker

#include "FolderPicker.moc"
