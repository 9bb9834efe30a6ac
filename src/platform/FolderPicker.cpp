#include "platform/FolderPicker.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace FolderPicker {

namespace {
Chooser& chooser()
{
    static Chooser instance;
    return instance;
}
} // namespace

QString acceptLabel() { return QStringLiteral("Scan This Folder"); }
QString message() { return QStringLiteral("Morvane reads only the folders listed here."); }

void setChooser(Chooser value) { chooser() = std::move(value); }

QFileDialog* makeDialog()
{
    auto* dialog = new QFileDialog(nullptr, message(), QDir::homePath());
    // The dialog of the toolkit itself: the system's dialogs choose one folder only.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel());
    dialog->setWindowModality(Qt::ApplicationModal);
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>(Qt::FindChildrenRecursively)) {
        if (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView"))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    return dialog;
}

void choose(QObject* context, Answer answer)
{
    QPointer<QObject> guard(context);
    Answer guarded = [guard, answer = std::move(answer)](const QStringList& folders) {
        if (guard)
            answer(folders);
    };
    if (chooser()) {
        chooser()(guarded);
        return;
    }
    QFileDialog* dialog = makeDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, guarded](int result) {
        QStringList folders;
        if (result == QDialog::Accepted) {
            for (const QString& path : dialog->selectedFiles())
                folders.append(QDir::cleanPath(path));
        }
        guarded(folders);
    });
    dialog->open();
}

} // namespace FolderPicker
