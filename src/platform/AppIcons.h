#pragma once

#include <QImage>
#include <QString>

// The icons that applications' desktop entries name, found as files: an
// absolute path, or the hicolor icon folders (Places::Key::uninstallerIconFolders).
// The icon theme's own lookup (QIcon) belongs to the main thread; these run
// on any thread, so a listing's worker finds its apps' icons. Blocking.
namespace AppIcons {

// The file for an entry's Icon value: the value itself when it is an
// absolute path to a file; else <folder>/hicolor/<size>/apps/<name>.png or
// .svg, trying the folders in table order and, in each, the sizes from 48
// pixels up, then scalable, then the smaller ones. Empty when none is found.
QString findFile(const QString& icon);
// The file for a Flatpak app's Icon value: a theme icon's name looked up the
// same way in the installation's exports/share/icons, links followed only
// while they stay inside `installation` (LinksWithin). The path found holds
// no link. Empty when none is found.
QString findFileWithin(const QString& icon, const QString& installation);

// The image in the file at `path` (links followed), fitted into `pixels`
// square; null when it is missing, not a regular file, over 4 MB or no image.
// Cached by path and size for the life of the process.
QImage load(const QString& path, int pixels);

} // namespace AppIcons
