#pragma once

#include "TestMain.h"

#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Mounts made by a test and seen by no other process. A program that uses
// them is labelled "mounts" by the build: where they cannot be made, its
// tests that need them skip and the program exits as skipped (77), which
// CTest reports; the test command fails on such a skip when it runs as root.
namespace MountNamespace {

// Notes a mount that could not be made: the program ends as skipped unless
// something failed.
inline bool noted(bool made)
{
    if (!made)
        MorvaneTest::noteMountsMissing();
    return made;
}

// Moves the calling thread, and the threads it starts from then on, into a
// mount namespace of its own (once per process); the mounts made there go
// with it. False where that is not allowed (not root, no namespaces): the
// caller skips.
inline bool enter()
{
    static const bool entered = [] {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return noted(entered);
}

// A tmpfs at `point`; false (errno set) when it cannot be made.
inline bool mountTmpfs(const QString& point)
{
    return noted(::mount("morvane-test", QFile::encodeName(point).constData(), "tmpfs", 0, "size=16m") == 0);
}

// `source` shown again at `point` (a bind mount: same file system, same device).
inline bool bind(const QString& source, const QString& point)
{
    return noted(::mount(QFile::encodeName(source).constData(), QFile::encodeName(point).constData(), nullptr,
                         MS_BIND, nullptr) == 0);
}

inline void unmount(const QString& point) { ::umount2(QFile::encodeName(point).constData(), MNT_DETACH); }

} // namespace MountNamespace
