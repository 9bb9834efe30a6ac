#include "platform/Defaults.h"

#include <QDir>
#include <QStandardPaths>

namespace {
Defaults* g_override = nullptr;
}

Defaults::Defaults(const QString& path, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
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

QString Defaults::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->contains(key);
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
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    emit changed(key);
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
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    emit changed(key);
}

QVariant Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->value(key);
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->setValue(key, value);
        m_settings->sync();
    }
    emit changed(key);
}

void Defaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
    emit changed(key);
}
