/*
 * Provides fake command-line tools for a test by putting a temporary folder first on PATH and
 * writing each tool there as a /bin/sh script. Every script first appends a line to its own
 * `<name>.runs` file, and runs() counts those lines. The destructor puts the saved PATH back.
 */
#include "FakeTools.h"

#include <QDir>
#include <QFile>
#include <QTest>

FakeTools::FakeTools() : m_dir(QDir::tempPath() + QStringLiteral("/morvane-tools-XXXXXX"))
{
    QVERIFY2(m_dir.isValid(), "cannot create the fake tools folder");
    m_savedPath = qgetenv("PATH");
    // After this, a command is found only among the fake tools, /usr/bin and /bin.
    qputenv("PATH", QFile::encodeName(m_dir.path()) + ":/usr/bin:/bin");
}

FakeTools::~FakeTools() { qputenv("PATH", m_savedPath); }

void FakeTools::add(const QString& name, const QByteArray& script)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each run appends one "x" line, so the newline count in `.runs` equals the number of runs.
    f.write("#!/bin/sh\necho x >> '" + QFile::encodeName(m_dir.filePath(name + QStringLiteral(".runs"))) + "'\n");
    f.write(script);
    f.write("\n");
    f.close();
    // Without the execute bits, the PATH lookup could not run the script.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

void FakeTools::printing(const QString& name, const QByteArray& output)
{
    const QString data = m_dir.filePath(name + QStringLiteral(".out"));
    QFile f(data);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(output);
    f.close();
    // The output sits in its own file, so any bytes reach stdout unchanged, with no shell quoting
    // and no added newline.
    add(name, "cat '" + QFile::encodeName(data) + "'");
}

void FakeTools::silent(const QString& name) { add(name, "exit 0"); }

int FakeTools::runs(const QString& name) const
{
    QFile f(m_dir.filePath(name + QStringLiteral(".runs")));
    // A tool that never ran has no `.runs` file yet, so it counts 0.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}
