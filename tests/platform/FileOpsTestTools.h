#pragma once

// Small tools shared by the tests of the file operations: reading a file
// whole, a digest of a tree, and running a test with or without the kernel's
// path resolution.

#include "platform/Beneath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace FileOpsTools {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names and contents of everything below `dir`, hashed: equal before and after
// means nothing there changed.
inline QByteArray treeDigest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& p : paths) {
        hash.addData(p.toUtf8());
        hash.addData(readAll(p));
    }
    return hash.result();
}

// Runs each row with the kernel's resolution and with the O_NOFOLLOW walk.
inline void addResolutionColumn()
{
    QTest::addColumn<bool>("kernel");
}

class ResolutionScope {
public:
    explicit ResolutionScope(bool kernel) : m_saved(Beneath::kernelResolution()) { Beneath::setKernelResolution(kernel); }
    ~ResolutionScope() { Beneath::setKernelResolution(m_saved); }

private:
    bool m_saved;
};

} // namespace FileOpsTools
