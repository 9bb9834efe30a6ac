/*
 * Keeps the settings map in memory under a mutex and mirrors it into one file. The constructor
 * loads that file once through SmallFile::readOwn and DefaultsFormat::parse. Every setter funnels
 * into store(), which compares the new value in its stored form and only on a change calls
 * writeFile() to format all values and replace the file. A load failure turns file writes off for
 * the run; a write failure is kept in m_notKept, which setNotKept() prints once per distinct
 * reason.
 */
#include "platform/Defaults.h"

#include "platform/DefaultsFormat.h"
#include "platform/SmallFile.h"

#include <QStandardPaths>

#include <cstdio>

namespace {
Defaults* g_override = nullptr;

// A Boolean as the file keeps it: the text "true" or "false".
QVariant asStored(const QVariant& v)
{
    // A Boolean just set compares equal to the same Boolean read back from the file, which holds
    // it as the text "true" or "false".
    return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : v;
}

// The same value as the file keeps it: storing it again changes nothing in
// the file (a Boolean read back from it is its text).
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const QVariant x = asStored(a), y = asStored(b);
    // Type and value must both match after conversion, so a byte string and a text with the same
    // content still count as a change.
    return x.metaType() == y.metaType() && x == y;
}

} // namespace

Defaults::Defaults(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    const SmallFile::OwnFile file = SmallFile::readOwn(path, kFileLimit);
    QString refusal = file.refusal;
    if (file.state == SmallFile::OwnFile::State::Read) {
        if (std::optional<QVariantMap> values = DefaultsFormat::parse(file.bytes))
            m_values = std::move(*values);
        else
            refusal = QStringLiteral("cannot be read (no private temporary folder)");
    }
    if (!refusal.isEmpty()) {
        // Writing now would replace what the file holds with this run's values.
        m_keepsFile = false;
        m_values.clear();
        m_notKept = refusal;
        std::fprintf(stderr, "Morvane: settings are not kept this time: %s %s.\n", qPrintable(path),
                     qPrintable(refusal));
    }
}

Defaults::~Defaults() = default;

Defaults& Defaults::shared()
{
    if (g_override)
        return *g_override;
    // The instance is made once with new and never deleted, so it stays alive for any code that
    // still reads it during shutdown.
    static Defaults* instance = new Defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                             + QStringLiteral("/Morvane/Morvane.conf"));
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
    return m_values.contains(key);
}

void Defaults::store(const QString& key, const QVariant& value)
{
    bool changedValue = false;
    {
        QMutexLocker lock(&m_mutex);
        // The comparison and the change happen under one lock; the file is written only after that
        // lock is released, so readers are not held up by disk work.
        changedValue = !sameValue(m_values.value(key), value);
        if (value.isValid())
            m_values.insert(key, value);
        else
            m_values.remove(key);
    }
    // An unchanged value writes nothing, yet changed(key) is still emitted on every call,
    // including removing a key that was absent.
    if (changedValue && m_keepsFile)
        writeFile();
    emit changed(key);
}

void Defaults::writeFile()
{
    // m_writing keeps whole writes one at a time while m_mutex is held only for the copy, so two
    // writers cannot interleave their replacements.
    QMutexLocker writing(&m_writing);
    QVariantMap values;
    {
        QMutexLocker lock(&m_mutex);
        values = m_values;
    }
    const std::optional<QByteArray> text = DefaultsFormat::format(values);
    const std::optional<QString> failed = text ? SmallFile::replace(m_path, *text)
                                               : std::optional(QStringLiteral("cannot be written (no private temporary folder)"));
    // A success passes an empty reason, which clears a reason left by an earlier failed write.
    setNotKept(failed.value_or(QString()));
}

void Defaults::setNotKept(const QString& reason)
{
    {
        QMutexLocker lock(&m_mutex);
        // The same reason given again returns early, so each distinct failure reaches stderr once.
        if (reason == m_notKept)
            return;
        m_notKept = reason;
    }
    if (!reason.isEmpty())
        std::fprintf(stderr, "Morvane: settings are not kept: %s %s.\n", qPrintable(m_path), qPrintable(reason));
}

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Any other text, such as "True" or "1", falls through to nullopt.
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
    return m_values.value(key);
}

void Defaults::setValue(const QString& key, const QVariant& value)
{
    store(key, value);
}

void Defaults::remove(const QString& key) { store(key, QVariant()); }
