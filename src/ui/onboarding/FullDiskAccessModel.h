#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/PermissionsManager.h"

// The texts and rules of FullDiskAccessView, the explanation of the Full
// Disk Access permission shown in a sheet: everything it shows follows from
// whether access is granted (the manager's hasFullDiskAccess) and from
// whether the build carries a signing identity. The view decides nothing
// about when it is shown or closed.
//
// accessGranted() is emitted when hasFullDiskAccess turns true while the
// view shows (between show() and hide()); a change to false emits nothing.
//
// Main thread only.
class FullDiskAccessModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The manager observed; PermissionsManager::shared() until set.
    Q_PROPERTY(PermissionsManager* permissions READ permissions WRITE setPermissions NOTIFY permissionsChanged)
    // True between show() and hide(): accessGranted() is reported only then.
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

    Q_PROPERTY(bool granted READ isGranted NOTIFY grantedChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY grantedChanged)
    Q_PROPERTY(QColor symbolStart READ symbolStart NOTIFY grantedChanged)
    Q_PROPERTY(QColor symbolEnd READ symbolEnd NOTIFY grantedChanged)
    Q_PROPERTY(QString title READ title NOTIFY grantedChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY grantedChanged)
    Q_PROPERTY(QStringList steps READ steps CONSTANT)
    // The steps as rows: {"number": "1", "text": …}.
    Q_PROPERTY(QVariantList stepRows READ stepRows CONSTANT)
    Q_PROPERTY(QString openSettingsTitle READ openSettingsTitle CONSTANT)
    Q_PROPERTY(QString skipNote READ skipNote CONSTANT)
    Q_PROPERTY(bool showsSigningNote READ showsSigningNote NOTIFY grantedChanged)
    Q_PROPERTY(QString signingNote READ signingNote CONSTANT)
    Q_PROPERTY(QString dismissTitle READ dismissTitle NOTIFY grantedChanged)

    // Colours of the view (the system's named colours in the dark appearance).
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor stepsFill READ stepsFill CONSTANT)
    Q_PROPERTY(QColor stepsOutline READ stepsOutline CONSTANT)
    Q_PROPERTY(QColor buttonStart READ buttonStart CONSTANT)
    Q_PROPERTY(QColor buttonEnd READ buttonEnd CONSTANT)

public:
    explicit FullDiskAccessModel(QObject* parent = nullptr);
    ~FullDiskAccessModel() override;

    PermissionsManager* permissions() const;
    void setPermissions(PermissionsManager* permissions);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    bool isGranted() const;
    QString symbol() const;
    QColor symbolStart() const;
    QColor symbolEnd() const;
    QString title() const;
    QString explanation() const;
    static QStringList steps();
    static QVariantList stepRows();
    static QString openSettingsTitle();
    static QString skipNote();
    // Only before access is granted, and only for a build without a signing
    // identity (the system forgets the permission for such builds).
    bool showsSigningNote() const;
    static QString signingNote();
    // The bottom button: "Continue" once granted, else "Skip for now".
    QString dismissTitle() const;

    static QColor secondaryText();
    static QColor green();
    static QColor mint();
    static QColor orange();
    static QColor yellow();
    static QColor blue();
    static QColor purple();
    static QColor stepsFill();
    static QColor stepsOutline();
    static QColor buttonStart() { return blue(); }
    static QColor buttonEnd() { return purple(); }

    // The view came on screen: reports grants from now on and probes again
    // (a grant made while nobody looked shows at once, and counts as one).
    Q_INVOKABLE void show();
    // The view left the screen: grants are no longer reported.
    Q_INVOKABLE void hide();
    // Probes again and stores the answer.
    Q_INVOKABLE void recheckAccess();
    // "Open System Settings": opens the permission's settings page and starts
    // watching for the grant.
    Q_INVOKABLE void openSettings();

    // Replaces the signing check (tests).
    static void setSigningCheck(bool (*lacksSigningIdentity)());

signals:
    void permissionsChanged();
    void activeChanged();
    void grantedChanged();
    void accessGranted();

private:
    void grantedMayHaveChanged();

    QPointer<PermissionsManager> m_permissions;
    bool m_active = false;
    bool m_granted = false;
};
