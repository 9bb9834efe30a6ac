#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QQuickItem>
#include <QString>

// What the tests of the sidebar's Trash row share: the row in the sidebar's
// width with its confirmation over the window, and a log of what it asks the
// desktop to open.
namespace TrashRowRig {

inline QString inTrash(const QString& name) { return QStringLiteral(".local/share/Trash/files/") + name; }

// The Trash row in the sidebar's width, with the confirmation over the window.
inline constexpr const char* kRowQml = R"(
import Morvane
import QtQuick
Rectangle {
    id: holder
    required property AppShellModel shell
    color: Theme.sidebar
    TrashRow { objectName: "row"; y: 10; width: 232; shell: holder.shell }
    ForGoodDialog { objectName: "emptyTrashDialog"; from: ForGoodGate.TrashRow }
}
)";

inline QPoint centreOf(QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Records what the row asks the desktop to open.
struct OpenedLog {
    QList<QPair<Workspace::Action, QString>> calls;
    OpenedLog()
    {
        Workspace::setHandler([this](Workspace::Action action, const QString& target) {
            calls.append({action, target});
            return true;
        });
    }
    ~OpenedLog() { Workspace::setHandler({}); }
};

} // namespace TrashRowRig
