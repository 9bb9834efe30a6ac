#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Following symbolic links only while they stay inside one folder: how a
// Flatpak installation is read, whose exports are relative links into the
// deployed apps ("exports/share/applications/<id>.desktop" ->
// "../../../app/<id>/current/active/export/...", with "current" and "active"
// links too). A link that leads out of the folder, loops or dangles stops the
// lookup; nothing outside the folder is ever reached. Blocking; any thread.
namespace LinksWithin {

// The path `path` (`root` itself or below it) leads to, with every link on the
// way followed while it stays inside `root` (relative targets, and absolute
// ones below `root`; ".." never above `root`), at most 40 links in all. The
// result holds no link. nullopt when a piece is missing or not a folder, or a
// link leads out, loops or cannot be read.
std::optional<QString> resolve(const QString& root, const QString& path);

// The bytes of the regular file that `path` leads to inside `root` (see
// resolve()), at most `limit` of them; nullopt as resolve() and
// SmallFile::read() give it.
std::optional<QByteArray> read(const QString& root, const QString& path, qint64 limit);

} // namespace LinksWithin
