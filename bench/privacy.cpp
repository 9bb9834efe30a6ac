// Measures the privacy cleaner's engine against bleachbit, du and rm on one
// generated home: PrivacyScanner::scanAll() against `bleachbit --preview`
// (the Firefox and Chromium cache, cookie and history cleaners) and
// `du -sb`, then PrivacyScanner::clean() of everything found against
// `bleachbit --clean` and `rm -rf`, each on a fresh copy of the home.
// Interleaved runs, medians, ratios, peak memory.
//
//   bench_privacy [--runs R] [--dir PATH] [--keep] [--profiles N]
//
// The home (generated under PATH, default a new folder in /tmp, removed
// afterwards unless --keep; reused when kept): N profiles (default 50), half
// Firefox (prefs.js, places.sqlite with its tables and 5,000 visits,
// cookies.sqlite, 2,000 cache files of 1-60 KB), half Chromium (Default,
// Profile 1...: History with 5,000 visits, Cookies, 2,000 cache files).
// Peers write their output to files in the benchmark's folder.

#include "BenchTools.h"

#include "tools/privacy/PrivacyScanner.h"

#include <QCoreApplication>
#include <QString>

#include <sqlite3.h>

namespace {

// Opens or creates the database at `path` and runs the whole script in `sql`; it returns true only
// if both the open and every statement succeed. The handle is closed either way, because
// sqlite3_open can hand back a handle even when it fails.
bool exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK
                    && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Builds `count` visit inserts in one script. The place column cycles through 1 to 900 as i % 900
// + 1, so i = 899 gives 900 and i = 900 gives 1, which matches the 900 rows that places() makes.
// Every visit_date is distinct and rises with i.
std::string visits(const char* table, const char* placeColumn, int count)
{
    // Putting all the inserts inside one BEGIN/COMMIT makes them a single transaction.
    std::string sql = "BEGIN;";
    for (int i = 1; i <= count; ++i)
        sql += "INSERT INTO " + std::string(table) + " (" + placeColumn + ", visit_date) VALUES (" + std::to_string(i % 900 + 1)
               + ", " + std::to_string(1700000000000000LL + i) + ");";
    return sql + "COMMIT;";
}

// Builds `count` inserts of a url and a title, each numbered by i. The INTEGER PRIMARY KEY gives
// the rows ids 1 to count, and the visit rows point at those ids.
std::string places(const char* table, int count)
{
    std::string sql = "BEGIN;";
    for (int i = 1; i <= count; ++i)
        sql += "INSERT INTO " + std::string(table) + " (url, title) VALUES ('https://site" + std::to_string(i)
               + ".example/page', 'Page " + std::to_string(i) + "');";
    return sql + "COMMIT;";
}

// The template databases, made once in `folder`.
void makeTemplates(const std::string& folder)
{
    // Firefox history template: WAL mode, the tables the cleaner can touch, one bookmark row
    // pointing at place 1, 900 places and 5,000 visits. Every exec result is ignored, so a failed
    // template only shows up later as cp errors in the errors file.
    exec(folder + "/places.sqlite",
         "PRAGMA journal_mode=WAL;"
         "CREATE TABLE moz_origins (id INTEGER PRIMARY KEY, host TEXT);"
         "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_count INTEGER DEFAULT 1,"
         " last_visit_date INTEGER DEFAULT 1, origin_id INTEGER);"
         "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, place_id INTEGER, visit_date INTEGER);"
         "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, fk INTEGER, title TEXT);"
         "CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY, keyword TEXT, place_id INTEGER);"
         "CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER, content TEXT);"
         "CREATE TABLE moz_inputhistory (place_id INTEGER, input TEXT);"
         "INSERT INTO moz_bookmarks (fk, title) VALUES (1, 'Kept');"
         + places("moz_places", 900) + visits("moz_historyvisits", "place_id", 5000));
    // The recursive CTE counts from 1 to 2,000, one cookie per number, each with a random 32-byte
    // value written as hex.
    exec(folder + "/cookies.sqlite",
         "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, host TEXT, name TEXT, value TEXT);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
         " INSERT INTO moz_cookies (host, name, value) SELECT 'host' || i || '.example', 'c', hex(randomblob(32)) FROM n;");
    // Chromium history uses the same 900 urls and 5,000 visits, with the visits linked through the
    // `url` column.
    exec(folder + "/History",
         "CREATE TABLE urls (id INTEGER PRIMARY KEY, url TEXT, title TEXT);"
         "CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER, visit_date INTEGER);"
         + places("urls", 900) + visits("visits", "url", 5000));
    // Here creation_utc is simply the row number.
    exec(folder + "/Cookies",
         "CREATE TABLE cookies (creation_utc INTEGER, host_key TEXT, name TEXT, value TEXT);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
         " INSERT INTO cookies SELECT i, 'host' || i || '.example', 'c', hex(randomblob(32)) FROM n;");
}

// Runs a separate cp process that sends its stderr to `errors`; its exit status is not checked.
void copyFile(const std::string& from, const std::string& to, const std::string& errors)
{
    Bench::run({"cp", from, to}, errors);
}

// Generates the home under `dir` just once. The .done marker is written last, so a kept folder
// holding a finished home is reused, and a half-built one is wiped and built again.
void generate(const std::string& dir, int profiles)
{
    const std::string home = dir + "/home";
    if (access((home + "/.done").c_str(), F_OK) == 0)
        return;
    Bench::run({"rm", "-rf", home}, dir + "/errors");
    const std::string templates = dir + "/templates";
    mkdir(templates.c_str(), 0755);
    makeTemplates(templates);
    // A directory handle for `dir`; the profile and cache paths below are relative to it.
    const int root = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    Bench::Random random;
    for (int p = 0; p < profiles; ++p) {
        // Even profiles are Firefox and odd ones are Chromium, numbered p / 2. For example, p = 0
        // is p0.default, p = 1 is Default, p = 3 is Profile 1 and p = 4 is p2.default.
        const bool firefox = p % 2 == 0;
        const int n = p / 2;
        std::string profile, cache;
        if (firefox) {
            const std::string name = "p" + std::to_string(n) + ".default";
            profile = "home/.mozilla/firefox/" + name;
            cache = "home/.cache/mozilla/firefox/" + name + "/cache2/entries";
        } else {
            const std::string name = n == 0 ? "Default" : "Profile " + std::to_string(n);
            profile = "home/.config/chromium/" + name;
            cache = "home/.cache/chromium/" + name + "/Cache/Cache_Data";
        }
        // The handle from makePath is used to write prefs.js, while cp copies the databases by
        // their full path.
        const int profileDir = Bench::makePath(root, profile);
        if (firefox) {
            Bench::writeFile(profileDir, "prefs.js", 2000);
            copyFile(templates + "/places.sqlite", dir + "/" + profile + "/places.sqlite", dir + "/errors");
            copyFile(templates + "/cookies.sqlite", dir + "/" + profile + "/cookies.sqlite", dir + "/errors");
        } else {
            copyFile(templates + "/History", dir + "/" + profile + "/History", dir + "/errors");
            copyFile(templates + "/Cookies", dir + "/" + profile + "/Cookies", dir + "/errors");
        }
        close(profileDir);
        const int cacheDir = Bench::makePath(root, cache);
        char name[32];
        for (int f = 0; f < 2000; ++f) {
            // Cache file names are 16 hex digits drawn from the seeded generator. Sizes start at 1
            // KB and add random.below(59 KB).
            std::snprintf(name, sizeof name, "%016x", random.next());
            Bench::writeFile(cacheDir, name, 1024 + random.below(59 * 1024));
        }
        close(cacheDir);
    }
    // The marker is written only after every profile and cache is complete.
    Bench::writeFile(root, "home/.done", 0);
    close(root);
}

// The home as NAME=value strings, given to each peer process so that it sees the same folders as
// the scanner.
std::vector<std::string> homeEnv(const std::string& home)
{
    return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_DATA_HOME=" + home + "/.local/share"};
}

// Applies the same list to this process, splitting each entry at its first '=' and overwriting any
// existing value. The in-process scanner and its child processes then read the home from the
// environment.
void useHome(const std::string& home)
{
    for (const std::string& e : homeEnv(home)) {
        const size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
}

// The same six cleaners are used for --preview and --clean, so the scan and the clean cover the
// same data.
std::vector<std::string> bleachbit(const char* mode)
{
    return {"bleachbit", mode, "firefox.cache", "firefox.cookies", "firefox.url_history", "chromium.cache",
            "chromium.cookies", "chromium.history"};
}

// A fresh copy of the home at `to` (untimed).
void copyHome(const std::string& dir, const std::string& to)
{
    // Removes any old copy, copies the home with its attributes kept (cp -a), then runs sync. The
    // sync means writeback of the copy does not fall inside the step that is timed afterwards.
    Bench::run({"rm", "-rf", to}, dir + "/errors");
    Bench::run({"cp", "-a", dir + "/home", to}, dir + "/errors");
    Bench::run({"sync"}, dir + "/errors");
}

} // namespace

int main(int argc, char** argv)
{
    // Child modes, for peak memory: scan a home, or do nothing (the rest level).
    if (argc == 3 && std::string(argv[1]) == "--child-scan") {
        // Runs as a child of peakKb, so the peak it reports comes from one scan alone. It exits
        // with 1 when the scan finds nothing.
        QCoreApplication app(argc, argv);
        useHome(argv[2]);
        const auto items = PrivacyScanner().scanAll({});
        return items.isEmpty() ? 1 : 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--child-idle") {
        QCoreApplication app(argc, argv);
        return 0;
    }

    // --profiles is taken out before parseOptions sees the arguments, and any value is raised to
    // at least 2 so there is at least one profile of each browser.
    int profiles = 50;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--profiles" && i + 1 < argc)
            profiles = std::max(2, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    const Bench::Options o = Bench::parseOptions(int(rest.size()), rest.data(), 3);
    QCoreApplication app(argc, argv);
    std::printf("generating %d profiles in %s ...\n", profiles, o.dir.c_str());
    std::fflush(stdout);
    generate(o.dir, profiles);
    const std::string home = o.dir + "/home";
    const std::string out = o.dir + "/peer-output";
    const std::string errors = o.dir + "/errors";

    // --- scan ---
    std::vector<double> ours, bb, du;
    qint64 found = 0;
    // Each run times ours, bleachbit and then du on the same home. `found` is reset every time, so
    // it keeps the last run's total.
    for (int r = 0; r < o.runs; ++r) {
        useHome(home);
        const double start = Bench::now();
        const auto items = PrivacyScanner().scanAll({});
        ours.push_back(Bench::now() - start);
        found = 0;
        for (const auto& item : items)
            found += item.size;
        bb.push_back(Bench::run(bleachbit("--preview"), errors, homeEnv(home), out).ms);
        du.push_back(Bench::run({"du", "-sb", home}, errors, {}, out).ms);
    }
    // Each peak comes from a separate process, launched again from this program's own path in a
    // child mode.
    const long oursKb = Bench::peakKb({Bench::selfPath(), "--child-scan", home}, o.dir);
    const long idleKb = Bench::peakKb({Bench::selfPath(), "--child-idle"}, o.dir);
    const long bbKb = Bench::peakKb(bleachbit("--preview"), o.dir, homeEnv(home), out);
    std::printf("scan   ours %.0f ms  bleachbit --preview %.0f ms  du -sb %.0f ms  ratio to bleachbit %.3f  to du %.2f\n",
                Bench::median(ours), Bench::median(bb), Bench::median(du), Bench::median(ours) / Bench::median(bb),
                Bench::median(ours) / Bench::median(du));
    std::printf("       found %lld bytes; peak memory ours %ld KB (%ld KB over an idle run), bleachbit %ld KB\n",
                (long long)found, oursKb, oursKb - idleKb, bbKb);

    // --- clear, each on a fresh copy ---
    std::vector<double> oursClean, bbClean, rmClean;
    qint64 freed = 0;
    const std::string copy = o.dir + "/copy";
    // Every cleaner starts from a fresh copy, so an earlier run's deletions never shrink a later
    // one's work.
    for (int r = 0; r < o.runs; ++r) {
        copyHome(o.dir, copy);
        useHome(copy);
        // The scan that feeds clean() is not timed; only the clean itself is measured.
        const auto items = PrivacyScanner().scanAll({});
        double start = Bench::now();
        const PrivacyCleanResult result = PrivacyScanner().clean(items);
        oursClean.push_back(Bench::now() - start);
        freed = result.freed;

        copyHome(o.dir, copy);
        bbClean.push_back(Bench::run(bleachbit("--clean"), errors, homeEnv(copy), out).ms);

        copyHome(o.dir, copy);
        // The rm peer deletes the two profile trees and the whole .cache, which is more than the
        // cleaners touch.
        rmClean.push_back(
            Bench::run({"rm", "-rf", copy + "/.mozilla", copy + "/.config/chromium", copy + "/.cache"}, errors).ms);
    }
    std::printf("clear  ours %.0f ms  bleachbit --clean %.0f ms  rm -rf %.0f ms  ratio to bleachbit %.3f  to rm %.2f\n",
                Bench::median(oursClean), Bench::median(bbClean), Bench::median(rmClean),
                Bench::median(oursClean) / Bench::median(bbClean), Bench::median(oursClean) / Bench::median(rmClean));
    std::printf("       freed %lld bytes\n", (long long)freed);
    // The copy is always removed. The whole folder, home and templates included, is removed only
    // without --keep, so a kept folder is reused by the next run.
    Bench::run({"rm", "-rf", copy}, errors);
    if (!o.keep)
        Bench::run({"rm", "-rf", o.dir}, errors);
    return 0;
}
