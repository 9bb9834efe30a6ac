#pragma once

// Small helpers shared by the walk benchmarks: running a peer tool with its
// output captured, its peak memory, medians, and writing generated trees.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Bench {

struct Run {
    double ms = 0;        // wall time of the process
    std::string output;   // its standard output
    int status = -1;      // exit status, -1 when it could not run
};

inline double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs `args`, capturing its standard output (or writing it to the file
// `outputFile` when one is given); its standard error goes to the file
// `errors` (empty: this program's own). Both files belong in the benchmark's own folder. `env`: extra
// "NAME=value" entries, replacing those of this process.
inline Run run(const std::vector<std::string>& args, const std::string& errors,
               const std::vector<std::string>& env = {}, const std::string& outputFile = {})
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        const std::string name(*e, eq ? size_t(eq - *e) : std::strlen(*e));
        const bool replaced = std::any_of(env.begin(), env.end(),
                                          [&](const std::string& x) { return x.compare(0, name.size() + 1, name + "=") == 0; });
        if (!replaced)
            envText.emplace_back(*e);
    }
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    Run r;
    if (pipe2(out, O_CLOEXEC) != 0)
        return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFile.empty())
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const double start = now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        return r;
    }
    char buffer[65536];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            r.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.ms = now() - start;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Peak memory (KB) of one run of `args`, through GNU time: a process spawned
// straight from this one would report this one's peak as its own (the
// maximum resident size is kept across the exec).
inline long peakKb(const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& env = {}, const std::string& outputFile = {})
{
    const std::string scratch = folder + "/peak";
    std::vector<std::string> wrapped = {"/usr/bin/time", "-f", "%M", "-o", scratch};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    run(wrapped, folder + "/errors", env, outputFile);
    FILE* f = std::fopen(scratch.c_str(), "r");
    long kb = 0;
    if (f) {
        if (std::fscanf(f, "%ld", &kb) != 1)
            kb = 0;
        std::fclose(f);
    }
    return kb;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// A file of `bytes` bytes written (real blocks) in the open folder `dir`.
inline bool writeFile(int dir, const char* name, size_t bytes)
{
    const int fd = openat(dir, name, O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const std::string data(65536, 'x');
    bool ok = true;
    while (bytes > 0 && ok) {
        const size_t n = std::min(bytes, data.size());
        ok = write(fd, data.data(), n) == ssize_t(n);
        bytes -= n;
    }
    close(fd);
    return ok;
}

// Makes the folder (when missing) and opens it; -1 on failure.
inline int makeDir(int parent, const char* name)
{
    mkdirat(parent, name, 0755);
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Makes every folder of a path below `parent` (an absolute path from "/",
// AT_FDCWD for the working folder) and opens the last.
inline int makePath(int parent, const std::string& relative)
{
    int fd = !relative.empty() && relative[0] == '/' ? open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
             : parent == AT_FDCWD                   ? open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                    : dup(parent);
    size_t from = 0;
    while (fd >= 0 && from < relative.size()) {
        const size_t slash = relative.find('/', from);
        const std::string piece = relative.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        from = slash == std::string::npos ? relative.size() : slash + 1;
        if (piece.empty())
            continue;
        const int next = makeDir(fd, piece.c_str());
        close(fd);
        fd = next;
    }
    return fd;
}

// A deterministic stream of pseudo-random numbers.
struct Random {
    unsigned seed = 12345;
    unsigned next() { return (seed = seed * 1103515245u + 12345u) >> 8; }
    unsigned below(unsigned n) { return next() % n; }
};

inline std::string selfPath()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

inline int allowedProcessors()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return CPU_COUNT(&cpus);
}

// The sum of the first number of each line (du's output).
inline long long sumFirstColumn(const std::string& text)
{
    long long sum = 0;
    size_t at = 0;
    while (at < text.size()) {
        sum += std::strtoll(text.c_str() + at, nullptr, 10);
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return sum;
}

// The command line every walk benchmark takes:
//   [--entries N] [--runs R] [--dir PATH] [--keep]
// (--entries only where `entries` is given). The folder is made: PATH, or a
// new one in /tmp. Prints the usage and exits on anything else.
struct Options {
    int runs = 5;
    long long entries = 0;
    std::string dir;
    bool keep = false;
};

inline Options parseOptions(int argc, char** argv, int runs, long long entries = -1)
{
    Options o;
    o.runs = runs;
    o.entries = entries;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--entries" && entries >= 0 && i + 1 < argc)
            o.entries = std::atoll(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc)
            o.dir = argv[++i];
        else if (a == "--keep")
            o.keep = true;
        else {
            std::fprintf(stderr, "usage: %s%s [--runs R] [--dir PATH] [--keep]\n", argv[0],
                         entries >= 0 ? " [--entries N]" : "");
            std::exit(2);
        }
    }
    if (!o.dir.empty()) {
        mkdir(o.dir.c_str(), 0755);
    } else {
        char templ[] = "/tmp/morvane-bench-XXXXXX";
        if (!mkdtemp(templ))
            std::exit(1);
        o.dir = templ;
    }
    return o;
}

// Removes the benchmark's folder, unless --keep.
inline void finish(const Options& o)
{
    if (o.keep)
        std::printf("kept: %s\n", o.dir.c_str());
    else
        run({"rm", "-rf", o.dir}, {}); // its errors to this program's own
}

} // namespace Bench
