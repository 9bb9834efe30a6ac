#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Decides, from the text of a path alone, whether it may be removed. Every
// removal asks first; a refusal is one English sentence saying why. Pure, never
// touches the file system, safe from any thread.
namespace DeletionGuard {

struct Scope {
    enum Kind { junk, picked, residuals };
    Kind kind = junk;
    QStringList appTerms; // residuals only: texts that identify the application

    static Scope makeJunk() { return {junk, {}}; }
    static Scope makePicked() { return {picked, {}}; }
    static Scope makeResiduals(QStringList terms) { return {residuals, std::move(terms)}; }
};

// Nothing when `path` may be removed, else the reason. `home` is the current
// user's home folder. Both are standardised first: repeated and trailing "/"
// and "." components are dropped; ".." is kept, so that rule refuses it
// rather than resolving it by text through a possible link. A home that is
// empty, relative, holds "..", or is "/" or another system folder admits
// nothing of its own: paths under it are judged as paths outside a home.
std::optional<QString> refusalReason(const QString& path, const Scope& scope, const QString& home);

// The residual rule on a path relative to a home or root folder
// (e.g. "Library/Caches/com.example.tool").
std::optional<QString> residualRefusalReason(const QString& relativePath, const QStringList& appTerms);

// The text standardisation applied to both inputs.
QString standardize(const QString& path);

const QStringList& systemRoots();
const QStringList& protectedPrefixes();
const QStringList& managedPaths();
const QStringList& personalFolders();
const QStringList& residualParents();
const QStringList& cleanableRoots();

} // namespace DeletionGuard
