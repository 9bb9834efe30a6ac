/*
 * Builds the dialog for a found update and shows it. present() keeps a single instance behind a
 * guarded static pointer. It creates the dialog on demand, and the dialog deletes itself when
 * closed. setItem refreshes the message and hides the notes button when the item has no notes. The
 * buttons open the item's addresses through Workspace.
 */
#include "updates/UpdateAlert.h"

#include "core/AppInfo.h"
#include "platform/Workspace.h"
#include "ui/components/Fonts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

UpdateAlert::UpdateAlert(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Software Update"));

    m_heading = new QLabel(QStringLiteral("A new version of Morvane is available"), this);
    m_heading->setFont(Fonts::text(15, QFont::DemiBold));

    // The version texts come from the feed: shown as plain text.
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    m_notes = buttons->addButton(QStringLiteral("Release Notes"), QDialogButtonBox::ActionRole);
    m_later = buttons->addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
    m_download = buttons->addButton(QStringLiteral("Open Download Page"), QDialogButtonBox::AcceptRole);
    m_download->setDefault(true);

    // setItem hides this button when the item has no notes. The check also keeps a click from
    // opening an empty address.
    connect(m_notes, &QPushButton::clicked, this, [this] {
        if (!m_item.releaseNotes.isEmpty())
            Workspace::openUrl(m_item.releaseNotes);
    });
    // Emitted for the AcceptRole button, which is the download button. The page is opened and then
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Workspace::openUrl(m_item.downloadPage);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(m_heading);
    layout->addWidget(m_message);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

UpdateAlert* UpdateAlert::present(const UpdateFeed::Item& item)
{
    // Widgets need a QApplication. Under a plain QGuiApplication or a core application, nothing is
    // shown and nullptr is returned.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // The QPointer becomes null when WA_DeleteOnClose deletes a closed dialog. The next present()
    // then builds a new dialog instead of reusing a deleted one.
    static QPointer<UpdateAlert> shown;
    if (!shown) {
        shown = new UpdateAlert;
        shown->setAttribute(Qt::WA_DeleteOnClose);
    }
    shown->setItem(item);
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown;
}

void UpdateAlert::setItem(const UpdateFeed::Item& item)
{
    m_item = item;
    // message() reads m_item, so the item must be stored before this line.
    m_message->setText(message());
    m_notes->setVisible(!item.releaseNotes.isEmpty());
}

QString UpdateAlert::message() const
{
    // For example, a displayVersion of "1.2.0" fills %1. The running version and build number fill
    // %2 and %3.
    return QStringLiteral("Morvane %1 is available. You have version %2 (%3). Open the download page to get it.")
        .arg(m_item.displayVersion, AppInfo::appVersion(), AppInfo::buildNumber());
}
