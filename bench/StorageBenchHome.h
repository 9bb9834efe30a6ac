#pragma once

// The environment of the storage benchmark's generated home: HOME below the
// bench folder, XDG defaults, the system root beside it, the Linux places.

#include "platform/FileFacts.h"
#include "platform/Places.h"

#include <cstdlib>
#include <string>

namespace StorageBench {

inline void useHome(const std::string& dir)
{
    const std::string home = dir + "/home";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CACHE_HOME");
    unsetenv("XDG_STATE_HOME");
    FileFacts::setSystemRoot(QString::fromStdString(dir + "/root"));
    Places::select(Places::Table::Linux);
}

} // namespace StorageBench
