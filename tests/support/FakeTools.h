#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Fake command-line tools for one test: a folder put first on PATH in which
// each tool is a small /bin/sh script. The destructor restores PATH.
class FakeTools {
public:
    FakeTools();
    ~FakeTools();
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;

    QString binDir() const { return m_dir.path(); }

    // A tool named `name` whose body is the shell script `script`.
    void add(const QString& name, const QByteArray& script);
    // A tool that prints `output` exactly and exits 0.
    void printing(const QString& name, const QByteArray& output);
    // A tool that prints nothing.
    void silent(const QString& name);
    // How often a tool ran (every fake tool counts its runs).
    int runs(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};
