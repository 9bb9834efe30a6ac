#pragma once

#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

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
    mutable QMutex m_mutex; // guards m_settings
    std::unique_ptr<QSettings> m_settings;
};
