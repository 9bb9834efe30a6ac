#pragma once

#include <QString>

// Which findings the smart scan offers.
//
// On Linux a finding is offered only when this user can remove it: the
// deletion guard admits it for junk, the folders above it do not lead
// through a link into a place the guard refuses (a cache folder linked to
// another disk is fine, one linked into ~/Documents is not), and the user may
// unlink it. Root's logs and crash reports are therefore not offered, rather
// than offered, selected and refused at every clean. On macOS every finding
// is offered as found and the guard judges it when it is cleaned.
//
// Reads the file system; safe from any thread.
namespace ScanOffer {

// True for the tables whose findings must be removable to be offered (Linux).
// Only then may a scanner list a place through a link at the place itself:
// the real location of what it finds there is checked.
bool onlyRemovable();

// Whether a finding at `path` is offered: never when it is a mount point (a
// bind mount or another file system put in a cache folder), else always when
// !onlyRemovable().
bool offers(const QString& path);

// Whether the finding at `path` holds another mount below it (a network
// share or a tmpfs mounted inside a cache folder), as the mount table tells
// (FileOps::takesNoMount), never looking into that mount: no removal takes
// it whole, so it is not offered. False when it cannot be reached or read.
bool holdsMount(const QString& path);

// Whether the real location of a finding reached through a linked folder may
// be offered: the guard admits it as junk of the (real) home folder, or it
// lies outside that home under no place the guard names (another disk). Pure.
bool admitsRealLocation(const QString& real, const QString& realHome);

} // namespace ScanOffer
