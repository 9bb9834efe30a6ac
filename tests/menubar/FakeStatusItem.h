#pragma once

#include "menubar/MenuBarController.h"
#include "menubar/StatusItem.h"

#include <QPointer>

#include <memory>

// A tray item that only records what the controller does with it.
// No Q_OBJECT: it adds nothing to the meta-object and emits the base's signal.
class FakeStatusItem : public StatusItem {
public:
    void setIcon(const QIcon& value) override { icon = value; }
    void setToolTip(const QString& text) override { tip = text; }
    QString toolTip() const override { return tip; }
    QRect geometry() const override { return rect; }
    void show() override { shown = true; }
    void click() { emit clicked(); }

    QIcon icon;
    QString tip;
    QRect rect{700, 0, 24, 24};
    bool shown = false;
};

// A fake tray: whether it is there, and the items made in it.
struct FakeTray {
    bool available = true;
    int made = 0;
    QPointer<FakeStatusItem> last;
    QRect itemRect{700, 0, 24, 24};

    void install(MenuBarController& controller)
    {
        controller.setTrayProbe([this] { return available; });
        controller.setItemFactory([this] {
            auto item = std::make_unique<FakeStatusItem>();
            item->rect = itemRect;
            ++made;
            last = item.get();
            return item;
        });
    }
};
