#pragma once

#include "updates/UpdateFeed.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The update component's own window for a found update: it names the new
// version and the running one, and offers to open the release's download page
// (and its release notes) in the browser. It downloads and runs nothing.
//
// One window at a time: presenting another update replaces the shown one's
// contents and brings it forward. Main thread only; needs a QApplication
// (without one, present() shows nothing).
class UpdateAlert : public QDialog {
    Q_OBJECT
public:
    explicit UpdateAlert(QWidget* parent = nullptr);

    // Shows `item` in the shared window; returns it (nullptr without widgets).
    static UpdateAlert* present(const UpdateFeed::Item& item);

    void setItem(const UpdateFeed::Item& item);
    const UpdateFeed::Item& item() const { return m_item; }

    QString message() const;
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* releaseNotesButton() const { return m_notes; }
    QPushButton* laterButton() const { return m_later; }

private:
    UpdateFeed::Item m_item;
    QLabel* m_heading = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_notes = nullptr;
    QPushButton* m_later = nullptr;
};
