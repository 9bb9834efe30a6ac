#pragma once

#include "StateRig.h"

#include "core/DiskMonitor.h"
#include "core/PermissionsManager.h"
#include "core/TrashMonitor.h"
#include "platform/Volume.h"
#include "ui/shell/AppShellModel.h"
#include "ui/shell/Navigator.h"

#include <QFile>
#include <QTest>

#include <memory>

// A window frame's model over services of its own, in a fixture home: a
// volume with fixed figures, the fixture's Trash, a permission manager whose
// probe can be made to fail, the tools' activity and totals, and the smart
// scan's state over a fake engine. Tests of the sidebar, the Trash row and
// the access sheet build one.
struct ShellRig {
    // Volume figures the disk monitor reads.
    static void setVolume(qint64 total, qint64 available, const QString& name = {})
    {
        Volume::setReader([=] {
            Volume::Info info;
            if (total > 0)
                info.total = total;
            if (available >= 0)
                info.available = available;
            info.name = name;
            return info;
        });
    }

    // Makes the probe answer "no access": the home folder's permission
    // database exists and refuses to open. Only the macOS places have the
    // probe; the fixture home restores the table.
    void withoutAccess()
    {
        Places::select(Places::Table::macOS);
        const QString db = home.writeText(QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db"), "x");
        PermissionsManager::setProbeOpener([db](const QString& path) { return path != db; });
        permissions->updateAccess();
    }

    explicit ShellRig(qint64 total = 500'000'000'000, qint64 available = 100'000'000'000)
    {
        setVolume(total, available);
        navigator = std::make_unique<Navigator>(nullptr);
        disk = std::make_unique<DiskMonitor>(nullptr);
        trash = std::make_unique<TrashMonitor>(nullptr);
        // Its first reading runs on a worker: the rig starts with it done.
        if (!QTest::qWaitFor([this] { return !trash->isReading(); }, 30'000))
            qWarning("ShellRig: the Trash monitor's first reading did not end"); // any warning fails the test
        permissions = std::make_unique<PermissionsManager>(nullptr);
        model = std::make_unique<AppShellModel>(
            AppShellModel::Services{*navigator, *disk, *trash, *permissions, state.activity, state.coordinator,
                                    *state.state},
            nullptr);
    }

    // Records a tool's totals, as the tool does after a scan.
    void setTotal(Sections::Section section, qint64 bytes, qint64 items)
    {
        state.coordinator.setTotal(Sections::key(section), {bytes, items, QDateTime::currentDateTimeUtc()});
    }

    ~ShellRig()
    {
        model.reset();
        Volume::setReader({});
        PermissionsManager::setProbeOpener({});
    }

    StateRig state; // first: its fixture home is in place before any service reads it
    FixtureHome& home = state.fx;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<DiskMonitor> disk;
    std::unique_ptr<TrashMonitor> trash;
    std::unique_ptr<PermissionsManager> permissions;
    std::unique_ptr<AppShellModel> model;
};
