/*
 * Builds a throw-away home and system root for one test and points the process at them. It saves
 * and then overrides HOME, the XDG folders and the flatpak variables, the FileFacts system root
 * and the selected Places table, and it installs a fresh Defaults as the shared one. The
 * destructor undoes each of these and then deletes the folder through FileOps::removeAt. The
 * helpers turn relative names into home paths and absolute ones into root paths, and they create
 * parent folders first, so a test can lay out files by path alone.
 */
#include "FixtureHome.h"

#include "platform/FileFacts.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Must match both the entries of kVars and the size-7 m_saved and m_had arrays.
constexpr int kVarCount = 7;
const char* const kVars[kVarCount] = {"HOME",           "XDG_DATA_HOME",     "XDG_CONFIG_HOME",   "XDG_CACHE_HOME",
                                      "XDG_STATE_HOME", "FLATPAK_SYSTEM_DIR", "FLATPAK_CONFIG_DIR"};
}

// The current table is saved in the initializer, before select() replaces it.
FixtureHome::FixtureHome(Places::Table table)
    : m_dir(QDir::tempPath() + QStringLiteral("/morvane-fixture-XXXXXX")), m_savedTable(Places::selected())
{
    Places::select(table);
    QVERIFY2(m_dir.isValid(), "cannot create the fixture folder");
    for (int i = 0; i < kVarCount; ++i) {
        // Whether a variable is set is kept apart from its value, because qgetenv gives an empty
        // value for both unset and empty; the destructor can then unset a variable rather than
        // leave it empty.
        m_had[i] = qEnvironmentVariableIsSet(kVars[i]);
        m_saved[i] = qgetenv(kVars[i]);
    }
    const QString h = home();
    QDir().mkpath(h + QStringLiteral("/.local/share/Trash/files"));
    QDir().mkpath(h + QStringLiteral("/.local/share/Trash/info"));
    QDir().mkpath(h + QStringLiteral("/.config"));
    QDir().mkpath(h + QStringLiteral("/.cache"));
    QDir().mkpath(root());
    qputenv("HOME", QFile::encodeName(h));
    qputenv("XDG_DATA_HOME", QFile::encodeName(h + QStringLiteral("/.local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(h + QStringLiteral("/.config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(h + QStringLiteral("/.cache")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(h + QStringLiteral("/.local/state")));
    // The flatpak program, where it runs, sees the fixture's installations.
    qputenv("FLATPAK_SYSTEM_DIR", QFile::encodeName(root() + QStringLiteral("/var/lib/flatpak")));
    qputenv("FLATPAK_CONFIG_DIR", QFile::encodeName(root() + QStringLiteral("/etc/flatpak")));
    // The previous root is saved before it is replaced, and the destructor restores it.
    m_savedRoot = FileFacts::systemRoot();
    FileFacts::setSystemRoot(root());
    // The settings file lies under the fixture's .config, so the test's settings stay inside the
    // temporary folder.
    m_defaults = std::make_unique<Defaults>(h + QStringLiteral("/.config/Morvane/Morvane.conf"));
    Defaults::setShared(m_defaults.get());
}

FixtureHome::~FixtureHome()
{
    // The shared pointer is cleared here because m_defaults is only destroyed after this body
    // runs, and the shared pointer would otherwise point at a deleted store.
    Defaults::setShared(nullptr);
    FileFacts::setSystemRoot(m_savedRoot);
    Places::select(m_savedTable);
    for (int i = 0; i < kVarCount; ++i) {
        if (m_had[i])
            qputenv(kVars[i], m_saved[i]);
        else
            qunsetenv(kVars[i]);
    }
    // Removed with the layer's own removal: it never follows links, reaches
    // names that are not UTF-8 and makes read-only folders writable first.
    // The temporary folder is opened as the system gives it (its path may
    // hold links), the fixture below it without following any.
    m_dir.setAutoRemove(false);
    const QFileInfo dir(m_dir.path());
    // The parent is opened by path, with links followed; removeAt then receives that descriptor
    // and only the fixture's last name.
    const int parent = ::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool removed = parent >= 0 && FileOps::removeAt(parent, QFile::encodeName(dir.fileName()));
    if (parent >= 0)
        ::close(parent);
    // The destructor warns here instead of failing the test.
    if (!removed)
        qWarning("FixtureHome: could not remove %s", qPrintable(m_dir.path()));
}

QString FixtureHome::home() const { return m_dir.path() + QStringLiteral("/home"); }
QString FixtureHome::root() const { return m_dir.path() + QStringLiteral("/root"); }
QString FixtureHome::trashFiles() const { return home() + QStringLiteral("/.local/share/Trash/files"); }
QString FixtureHome::trashInfo() const { return home() + QStringLiteral("/.local/share/Trash/info"); }
Defaults& FixtureHome::defaults() { return *m_defaults; }

// For example, "Downloads/a" gives <tmp>/home/Downloads/a, and "/var/log" gives
// <tmp>/root/var/log.
QString FixtureHome::path(const QString& relative) const
{
    if (relative.startsWith(QLatin1Char('/')))
        return root() + relative;
    return home() + QLatin1Char('/') + relative;
}

QString FixtureHome::makeDir(const QString& relative) const
{
    const QString p = path(relative);
    QDir().mkpath(p);
    return p;
}

QString FixtureHome::writeFile(const QString& relative, qint64 bytes, bool sparse) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return p;
    if (sparse) {
        // Resizing sets the length without writing any data, so the file can be left with holes.
        f.resize(bytes);
    } else {
        // Data is written in 64 KiB pieces; for 100000 bytes that is one write of 65536 bytes and
        // one of 34464.
        const QByteArray chunk(1 << 16, 'x');
        qint64 left = bytes;
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, chunk.size());
            f.write(chunk.constData(), n);
            left -= n;
        }
    }
    f.close();
    return p;
}

QString FixtureHome::writeText(const QString& relative, const QByteArray& content) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return p;
}

QString FixtureHome::makeLink(const QString& relative, const QString& target) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(p).constData());
    return p;
}

void FixtureHome::setModified(const QString& path, const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // The first entry is the access time and the second the modification time, and both get the
    // same value. For example, 1500 ms gives 1 s and 500000000 ns. AT_SYMLINK_NOFOLLOW makes the
    // change apply to a link itself rather than to its target.
    struct timespec times[2];
    times[0].tv_sec = ms / 1000;
    times[0].tv_nsec = (ms % 1000) * 1000000;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}
