#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user defaults: a small key-value store of Booleans and byte strings,
// kept in an INI file. Every write emits changed(key), whoever wrote it.
//
// Booleans: the store keeps them as the texts "true" and "false". boolValue()
// reads those texts (and real Booleans) as Booleans; a missing key or any other
// value is "not a Boolean" and the caller's fallback applies.
//
// Reads may come from any thread (a scan reads its setting on its worker);
// writes and the change signal belong to the main thread.
//
// The file (QSettings' INI text, DefaultsFormat) is read once, when the store
// is made, through one descriptor opened without following a link or
// blocking and checked on that descriptor: a regular file of at most
// kFileLimit bytes, owned by this user, that this process may read and write
// (SmallFile::readOwn). Nothing opens the name again: each write that changes
// a value writes every value to a new file renamed over the name
// (SmallFile::replace), so a link or a FIFO put in the file's place meanwhile
// is replaced, never followed or opened. A missing file is made by the first
// such write, its folder too.
//
// A file found unfit when the store is made is left alone for this run: the
// store keeps its values in memory, starting from nothing (every caller's
// default applies), never touches the file, and notKept() says why. A write
// that fails keeps the values in memory too (the next write tries again) and
// notKept() says why until a write succeeds. Each reason is also written once
// to stderr.
class Defaults : public QObject {
    Q_OBJECT
public:
    // Keys used across the application.
    static constexpr auto onboardingComplete = "onboarding_complete";
    static constexpr auto fdaPromptShown = "fda_prompt_shown";
    static constexpr auto showMenuBar = "showMenuBar";
    static constexpr auto confirmDelete = "confirmDelete";
    static constexpr auto useTrash = "useTrash";
    static constexpr auto backgroundScanOnLaunch = "backgroundScanOnLaunch";
    static constexpr auto includeDeveloperJunk = "includeDeveloperJunk";
    static constexpr auto cleanSchedule = "clean_schedule";
    static constexpr auto lastAutoClean = "last_auto_clean";
    static constexpr auto scanHistory = "scan_history";
    static constexpr auto cleanHistory = "clean_history";

    // A store kept in the file at `path`.
    explicit Defaults(const QString& path, QObject* parent = nullptr);
    ~Defaults() override;

    // The application's store: $XDG_CONFIG_HOME/Morvane/Morvane.conf
    // (~/.config when unset), made on first use; the file and its folder are
    // made by the first write.
    static Defaults& shared();
    // Replaces the shared store (tests); nullptr restores the default one.
    static void setShared(Defaults* defaults);

    QString filePath() const;

    // Why the values are not kept in the file this run; empty when they are.
    QString notKept() const;

    static constexpr qint64 kFileLimit = 1 << 20;

    bool contains(const QString& key) const;
    // The stored Boolean, or nullopt when absent or not a Boolean.
    std::optional<bool> boolValue(const QString& key) const;
    // The stored Boolean, or `fallback` when absent or not a Boolean.
    bool boolValue(const QString& key, bool fallback) const;
    void setBool(const QString& key, bool value);

    // Byte strings (JSON documents and the like); empty when absent.
    QByteArray data(const QString& key) const;
    void setData(const QString& key, const QByteArray& value);

    // Any value (tests write foreign types through this).
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);

    void remove(const QString& key);

signals:
    void changed(const QString& key);

private:
    // Sets `value` (invalid: removes the key), then writes the file when the
    // value changed and the store keeps its file.
    void store(const QString& key, const QVariant& value);
    // Writes every value to the file; records why when that fails.
    void writeFile();
    void setNotKept(const QString& reason);

    mutable QMutex m_mutex; // guards m_values and m_notKept
    QMutex m_writing;       // one write of the file at a time
    const QString m_path;
    bool m_keepsFile = true; // false: the file was unfit when the store was made
    QString m_notKept;
    QVariantMap m_values;
};
