#include "platform/Defaults.h"

#include "platform/FileFacts.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Defaults* g_override = nullptr;

bool fits(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_size <= Defaults::kFileLimit; }

// Why the file at `path` cannot hold the store; empty when it can, or when it
// is missing (it is made on the first write). Never follows a link nor blocks:
// the file is looked at with lstat, then opened without waiting (a FIFO that
// took the file's place meanwhile is refused by the second look).
QString unusable(const QString& path)
{
    const QByteArray encoded = FileFacts::encode(path);
    struct stat st {};
    if (encoded.isEmpty())
        return QStringLiteral("cannot be named");
    if (::lstat(encoded.constData(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return QStringLiteral("cannot be read (%1)").arg(qt_error_string(errno));
    }
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("is a link");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a regular file");
    if (!fits(st))
        return QStringLiteral("is larger than 1 MB");
    const int fd = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot be read and written (%1)").arg(qt_error_string(errno));
    const bool same = ::fstat(fd, &st) == 0 && fits(st);
    ::close(fd);
    return same ? QString() : QStringLiteral("changed while it was opened");
}

} // namespace

Defaults::Defaults(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    m_notKept = unusable(path);
    if (m_notKept.isEmpty())
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    else
        std::fprintf(stderr, "Morvane: settings are not kept this time: %s %s.\n", qPrintable(path),
                     qPrintable(m_notKept));
}

Defaults::~Defaults() = default;

Defaults& Defaults::shared()
{
    if (g_override)
        return *g_override;
    static Defaults* instance = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + QStringLiteral("/Morvane");
        QDir().mkpath(dir);
        return new Defaults(dir + QStringLiteral("/Morvane.conf"));
    }();
    return *instance;
}

void Defaults::setShared(Defaults* defaults) { g_override = defaults; }

QString Defaults::filePath() const { return m_path; }

QString Defaults::notKept() const
{
    QMutexLocker lock(&m_mutex);
    return m_notKept.isEmpty() ? QString() : QStringLiteral("Settings are not saved: %1 %2.").arg(m_path, m_notKept);
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

void Defaults::store(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_settings) {
            // Something else took the file's place during the run: the values
            // stay in memory from now on, and the file is left as it is.
            if (const QString reason = unusable(m_path); !reason.isEmpty()) {
                for (const QString& k : m_settings->allKeys())
                    m_memory.insert(k, m_settings->value(k));
                m_settings.reset();
                m_notKept = reason;
                std::fprintf(stderr, "Morvane: settings are no longer kept: %s %s.\n", qPrintable(m_path),
                             qPrintable(reason));
            }
        }
        if (m_settings) {
            if (value.isValid())
                m_settings->setValue(key, value);
            else
                m_settings->remove(key);
            m_settings->sync();
        } else if (value.isValid()) {
            m_memory.insert(key, value);
        } else {
            m_memory.remove(key);
        }
    }
    emit changed(key);
}

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

bool Defaults::boolValue(const QString& key, bool fallback) const
{
    return boolValue(key).value_or(fallback);
}

void Defaults::setBool(const QString& key, bool value)
{
    store(key, QVariant(value));
}

QByteArray Defaults::data(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // A value that is not a byte string reads as absent.
    return {};
}

void Defaults::setData(const QString& key, const QByteArray& value)
{
    store(key, QVariant(value));
}

QVariant Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings ? m_settings->value(key) : m_memory.value(key);
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    store(key, value);
}

void Defaults::remove(const QString& key) { store(key, QVariant()); }
