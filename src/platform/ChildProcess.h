#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Runs one program with an argument list (never a shell), bounded in time.
// The child leads its own session (so its whole process group can be
// stopped), its standard input is empty and its standard error discarded
// (or read with its output, Errors::withOutput). Blocking; any thread.
namespace ChildProcess {

enum class Errors { discarded, withOutput };

struct Result {
    bool started = false;        // the program could be started
    bool timedOut = false;       // it outlived the bound; its group was killed
    std::optional<int> exitCode; // set when it exited normally (not by a signal)
    QByteArray output;           // its standard output, read to its end
};

// `program` is looked up on PATH. Reads standard output until every process
// holding it closed it, then waits for the child, all within `bound`.
Result run(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound,
           Errors errors = Errors::discarded);

} // namespace ChildProcess
