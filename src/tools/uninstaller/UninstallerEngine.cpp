/*
 * Holds the engine's static helpers and the parallel listing of installed apps. The timeouts are
 * process-wide atomics, so a test may change them while workers read them. installedApps() drops
 * AppImages the guard would refuse, fills one pre-sized slot per source from a small pool of
 * threads sharing an atomic counter, and then sorts the slots by nameLess().
 */
#include "tools/uninstaller/UninstallerEngine.h"

#include "core/DeletionGuard.h"
#include "core/FolderWalk.h"
#include "platform/AppIcons.h"
#include "platform/Places.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Milliseconds, read on workers and set by tests: 120 s for one Flatpak run here, and 10 s below
// for reading what else is installed.
std::atomic<qint64> g_flatpakTimeoutMs{120'000};
// Long enough for someone to type a password in the desktop's dialog.
std::atomic<qint64> g_authorizationTimeoutMs{600'000};
std::atomic<qint64> g_installedListBoundMs{10'000};

} // namespace

QString UninstallerEngine::categoryText(ResidualCategory category)
{
    switch (category) {
    case ResidualCategory::preferences:
        return QStringLiteral("Preferences");
    case ResidualCategory::caches:
        return QStringLiteral("Caches");
    case ResidualCategory::appSupport:
        return QStringLiteral("App Support");
    case ResidualCategory::logs:
        return QStringLiteral("Logs");
    case ResidualCategory::containers:
        return QStringLiteral("Containers");
    case ResidualCategory::savedState:
        return QStringLiteral("Saved State");
    case ResidualCategory::cookies:
        return QStringLiteral("Cookies");
    case ResidualCategory::other:
        return QStringLiteral("Other");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

const QList<UninstallerEngine::ResidualCategory>& UninstallerEngine::allCategories()
{
    // Built once. It follows the enum's declaration order, which is the order callers list
    // categories in.
    static const QList<ResidualCategory> all = {
        ResidualCategory::preferences, ResidualCategory::caches,     ResidualCategory::appSupport,
        ResidualCategory::logs,        ResidualCategory::containers, ResidualCategory::savedState,
        ResidualCategory::cookies,     ResidualCategory::other};
    return all;
}

std::chrono::milliseconds UninstallerEngine::flatpakTimeout()
{
    return std::chrono::milliseconds(g_flatpakTimeoutMs.load());
}

void UninstallerEngine::setFlatpakTimeout(std::chrono::milliseconds timeout)
{
    g_flatpakTimeoutMs.store(timeout.count());
}

std::chrono::milliseconds UninstallerEngine::authorizationTimeout()
{
    return std::chrono::milliseconds(g_authorizationTimeoutMs.load());
}

void UninstallerEngine::setAuthorizationTimeout(std::chrono::milliseconds timeout)
{
    g_authorizationTimeoutMs.store(timeout.count());
}

bool UninstallerEngine::runsAsRoot() const { return ::geteuid() == 0; }

std::chrono::milliseconds UninstallerEngine::installedListBound()
{
    return std::chrono::milliseconds(g_installedListBoundMs.load());
}

void UninstallerEngine::setInstalledListBound(std::chrono::milliseconds bound)
{
    g_installedListBoundMs.store(bound.count());
}

QList<AppSources::InstalledFlatpak> UninstallerEngine::installedFlatpaks(const QDeadlineTimer& deadline, bool* whole)
{
    // The list is capped at installedListLimit() entries as well as by the deadline.
    return AppSources::installedFlatpaks(deadline, installedListLimit(), whole);
}

// At least 2 even on one core, and at most 8: 16 ideal threads give 8.
int UninstallerEngine::measuringThreads() { return std::clamp(QThread::idealThreadCount(), 2, 8); }

qint64 UninstallerEngine::itemSize(const QString& path)
{
    FolderWalk::Settings settings;
    settings.size = FolderWalk::SizeKind::logical;
    settings.enterPackages = true;
    // Linux apps keep much of their data in hidden folders (~/.var/app/<id>/.mozilla).
    settings.countHidden = Places::selected() == Places::Table::Linux;
    return FolderWalk::measure(path, settings).bytes;
}

bool UninstallerEngine::isProtectedAppData(const QString& name)
{
    // Any prefix matches regardless of case.
    for (const QString& prefix : Places::texts(Places::Key::guardProtectedAppData)) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList UninstallerEngine::matchTerms(const AppInfo& app)
{
    QStringList terms;
    // Terms shorter than `least` or already present are skipped. The id is added with `least` 0,
    // so even a short id is kept.
    const auto add = [&terms](const QString& term, qsizetype least) {
        if (term.size() >= least && !terms.contains(term))
            terms << term;
    };
    const bool exactId = Places::selected() == Places::Table::Linux && DeletionGuard::isAppId(app.bundleID);
    // An app listed under its id for want of a name matches by that id alone:
    // its id lower-cased would name another app's id differing in case.
    if (!(exactId && app.name == app.bundleID)) {
        // Only the identifier's last piece: its other pieces name the vendor
        // (org.gnome, io.github) and would match every app of that vendor.
        add(app.bundleID.section(QLatin1Char('.'), -1).toLower(), 4);
        const QString lower = app.name.toLower();
        add(lower, 4);
        add(QString(lower).remove(QLatin1Char(' ')), 4);
        add(QString(lower).replace(QLatin1Char(' '), QLatin1Char('-')), 4);
    }
    add(exactId ? app.bundleID : app.bundleID.toLower(), 0);
    return terms;
}

bool UninstallerEngine::nameMatches(const QString& name, const QStringList& terms, const QString& bundleID)
{
    // Linux folder names are words anyone uses (desktop, config, notes): a
    // leftover there is named after the whole app, never a piece of it.
    if (Places::selected() == Places::Table::Linux)
        return DeletionGuard::residualNameMatches(name, terms);
    const QString lower = name.toLower();
    QStringList pieces;
    QString piece;
    for (const QChar c : lower) {
        if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(' ')) {
            // Consecutive separators push empty pieces, but these never match, since only terms of
            // 4 or more characters are compared.
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    for (const QString& term : terms) {
        if (term.size() >= 4 && (term == lower || pieces.contains(term)))
            return true;
    }
    // The id alone counts whatever its length, so an app with a short id still matches a leftover
    // named exactly by it.
    return lower == bundleID.toLower();
}

AppSources::Source UninstallerEngine::source(const AppInfo& app)
{
    return {app.kind, app.appURL, app.bundleID, app.name, app.entry, app.iconName, app.installation,
            app.installationName, app.aliases};
}

bool UninstallerEngine::nameLess(const QString& a, const QString& b)
{
    // NFC makes a composed and a decomposed "é" equal. Comparing code points with case puts "Zed"
    // before "apple".
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

QList<UninstallerEngine::AppInfo> UninstallerEngine::installedApps(const CancelToken& cancel, const AppSink& onMeasured)
{
    // An AppImage is listed only where it can be moved to the Trash (never
    // one lying directly in the home folder).
    QList<AppSources::Source> sources = AppSources::all();
    const QString home = Places::home();
    // A source goes when the guard gives any refusal reason for its path under a picked-file scope
    // with this home.
    sources.removeIf([&home](const AppSources::Source& source) {
        return source.kind == AppKind::appImage
               && DeletionGuard::refusalReason(source.path, DeletionGuard::Scope::makePicked(), home);
    });
    // One slot per source, written only by the worker that drew its index, so `apps` needs no
    // lock; only the sink is serialised.
    std::vector<AppInfo> apps(size_t(sources.size()));
    std::atomic<qsizetype> next{0};
    std::mutex sinkMutex;
    const auto work = [&] {
        for (;;) {
            // fetch_add hands out each index exactly once across threads. Cancellation is checked
            // before each item, so an item already started is finished.
            const qsizetype i = next.fetch_add(1);
            if (i >= sources.size() || cancel.isCancelled())
                return;
            const AppSources::Source& source = sources[i];
            AppInfo& app = apps[size_t(i)];
            app = AppInfo{QUuid::createUuid(), source.name, source.id,   source.path,         0,
                          source.kind,         source.entry, {},          {},                  source.icon,
                          {},                  source.installation, source.installationName, source.aliases};
            // A Flatpak's icon is searched within its own installation; any other icon is searched
            // in the usual places.
            const QString file = source.kind == AppKind::flatpak ? AppIcons::findFileWithin(source.icon, source.installation)
                                                                  : AppIcons::findFile(source.icon);
            if (!file.isEmpty())
                app.icon = AppIcons::load(file, iconPixels());
            if (source.kind == AppKind::appImage)
                app.fileFacts = ScannerEngine::factsOf(source.path);
            app.appSize = itemSize(source.path);
            if (onMeasured) {
                std::lock_guard lock(sinkMutex);
                onMeasured(app);
            }
        }
    };
    // Never more threads than sources. With no sources this is 0, no thread starts and work()
    // returns at once.
    const int threads = int(std::min<qsizetype>(measuringThreads(), sources.size()));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    // The calling thread works too, so only threads - 1 extra threads are started.
    work();
    for (std::thread& t : pool)
        t.join();
    if (cancel.isCancelled())
        return {};

    QList<AppInfo> out(apps.begin(), apps.end());
    // stable_sort keeps apps with equal names in source order.
    std::stable_sort(out.begin(), out.end(), [](const AppInfo& a, const AppInfo& b) { return nameLess(a.name, b.name); });
    return out;
}
