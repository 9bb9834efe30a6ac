#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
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
// The file is opened only when it is missing or a regular file of at most
// kFileLimit bytes that this process may read and write, checked without
// following a link or blocking (a FIFO or a device is never read). Otherwise
// the store keeps its values in memory for this run, starting from nothing
// (every caller's default applies), never touches the file, and notKept()
// says why; the reason is also written once to stderr.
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
    // (~/.config when unset), created on first use.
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
    // Writes `value` (invalid: removes the key) to the file or to memory.
    void store(const QString& key, const QVariant& value);

    mutable QMutex m_mutex; // guards m_settings and m_memory
    const QString m_path;
    QString m_notKept;
    std::unique_ptr<QSettings> m_settings; // null while the values stay in memory
    QVariantMap m_memory;
};
