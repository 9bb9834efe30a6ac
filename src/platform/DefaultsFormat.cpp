#include "platform/DefaultsFormat.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <atomic>

namespace DefaultsFormat {

namespace {

// A file name used once in this process: QSettings keeps what it read of a
// file under its name and may answer a later reading of the same name from
// that memory.
QString freshName(const QTemporaryDir& dir)
{
    static std::atomic<quint64> counter{0};
    return dir.filePath(QStringLiteral("settings-%1.conf").arg(++counter));
}

} // namespace

std::optional<QVariantMap> parse(const QByteArray& text)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString file = freshName(dir);
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            return std::nullopt;
    }
    QVariantMap values;
    const QSettings settings(file, QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

std::optional<QByteArray> format(const QVariantMap& values)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString file = freshName(dir);
    {
        QSettings settings(file, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return std::nullopt;
    }
    QFile in(file);
    if (!in.exists())
        return QByteArray(); // nothing to keep: QSettings writes no file
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.readAll();
}

} // namespace DefaultsFormat
