/*
 * Measures what fills the volume by walking a fixed table of targets over the places Places gives
 * for the selected table. measure collects every place first and asks FolderLooks which ones are
 * silent. targets() then drops repeated places, silent places and places on a device other than
 * the home's. Each place is walked with all other places skipped and with one hard-link set shared
 * by every walk. The volume's used bytes minus the measured total become the system bucket.
 * Progress is reported per target, and cancellation is checked before each target and each place.
 */
#include "tools/storage/DiskCompositionEngine.h"

#include "tools/storage/Saturating.h"

#include "core/DiskMonitor.h"
#include "core/FolderWalk.h"
#include "platform/FileFacts.h"
#include "platform/FolderLooks.h"
#include "platform/Volume.h"
#include "ui/components/Palette.h"

#include <QDir>
#include <QSet>

#include <limits>
#include <memory>

QList<DiskCompositionEngine::Row> DiskCompositionEngine::rows()
{
    using K = Places::Key;
    // Row order becomes the order of the buckets and of the progress steps; the last five rows
    // share one chart color.
    return {
        {K::compositionApplications, "applications", "Applications", Palette::chart1()},
        {K::compositionDocuments, "documents", "Documents", Palette::chart2()},
        {K::compositionDesktop, "desktop", "Desktop", Palette::chart3()},
        {K::compositionDownloads, "downloads", "Downloads", Palette::chart4()},
        {K::compositionPhotos, "photos", "Photos", Palette::chart5()},
        {K::compositionMusic, "music", "Music", Palette::chart6()},
        {K::compositionMovies, "movies", "Movies", Palette::chart7()},
        {K::compositionDeveloper, "developer", "Developer", Palette::chart8()},
        {K::compositionICloud, "icloud", "iCloud Drive (local)", Palette::chart9()},
        {K::compositionMail, "mail", "Mail", Palette::chart9()},
        {K::compositionContainers, "containers", "App containers", Palette::chart9()},
        {K::compositionAppSupport, "appSupport", "App support", Palette::chart9()},
        {K::compositionCaches, "caches", "Caches", Palette::chart9()},
    };
}

QString DiskCompositionEngine::systemLabel()
{
    return Places::selected() == Places::Table::Linux ? QStringLiteral("System and everything else")
                                                      : QStringLiteral("macOS and everything else");
}

QList<DiskCompositionEngine::Target> DiskCompositionEngine::targets(const QStringList& silent)
{
    const QString home = QDir::cleanPath(Places::home());
    // The disk of the home folder, also on macOS, where the volume measured
    // ("/") is the sealed system volume and the home lies on its data volume.
    const QByteArray homeDevice = Volume::device(home);
    // A place listed under two rows goes only to the first one, even when silent, because it is
    // marked taken before the silent check.
    QSet<QString> taken;
    QList<Target> out;
    for (const Row& row : rows()) {
        // A row whose key the selected table lacks gives no target; a row with a key but no usable
        // place still gives a target with no paths.
        if (!Places::has(row.key))
            continue;
        Target target{QLatin1String(row.id), QLatin1String(row.label), {}, row.color};
        for (const QString& place : Places::paths(row.key)) {
            const QString clean = QDir::cleanPath(place);
            // User folders that are not the user's (the home folder, a folder
            // above it) never reach here: Places leaves them out.
            if (taken.contains(clean))
                continue;
            taken.insert(clean);
            if (silent.contains(clean))
                continue;
            // The device check runs only when the home's device is known and the place exists; a
            // place whose device cannot be read is kept.
            if (!homeDevice.isEmpty() && FileFacts::exists(clean)) {
                const QByteArray device = Volume::device(clean);
                if (!device.isEmpty() && device != homeDevice)
                    continue;
            }
            target.paths.append(clean);
        }
        out.append(target);
    }
    return out;
}

DiskComposition DiskCompositionEngine::measure(const CancelToken& cancel, const Progress& progress)
{
    // Every place is looked at before anything else touches it: one that
    // does not answer is never reached again in this measurement.
    QStringList looked;
    for (const Row& row : rows()) {
        if (!Places::has(row.key))
            continue;
        for (const QString& place : Places::paths(row.key)) {
            // Deduplicated by cleaned path, in row order.
            if (const QString clean = QDir::cleanPath(place); !looked.contains(clean))
                looked << clean;
        }
    }
    const QStringList trashes = Places::paths(Places::Key::compositionLeftOut);
    // The trash folders are asked along with the places, so silent ones are kept out of the skip
    // list below.
    const QStringList silent = FolderLooks::silent(looked + trashes);
    const QList<Target> all = targets(silent);
    const int n = int(all.size());

    // Every place of every target, and the folders left out: no walk enters
    // another place, so a nested place counts in its own target only.
    QStringList everyPlace;
    for (const QString& trash : trashes) {
        if (!silent.contains(trash))
            everyPlace << trash;
    }
    for (const Target& target : all)
        everyPlace += target.paths;

    FolderWalk::Settings settings = FolderWalk::Settings::wholeTree();
    settings.cancel = cancel;
    // A single hard-link set spans all walks, so a file linked from two places is counted once.
    settings.hardLinks = std::make_shared<FolderWalk::HardLinkSet>();

    DiskComposition out;
    // leftOut lists only silent row places, not silent trash folders.
    for (const QString& place : silent) {
        if (looked.contains(place))
            out.leftOut << place;
    }
    qint64 measured = 0;
    for (int i = 0; i < n; ++i) {
        if (cancel.isCancelled())
            break;
        const Target& target = all[i];
        // The fraction is i/(n+1): with 4 targets the steps are 0, 0.2, 0.4 and 0.6, then 0.8 for
        // the rest and 1.0 at the end.
        progress(target.label, double(i) / double(n + 1));
        DiskComposition::Bucket bucket{target.id, target.label, 0, target.color, {}, {}};
        qint64 largest = 0;
        for (const QString& place : target.paths) {
            if (cancel.isCancelled())
                break;
            // All other places and the trash folders are skipped, so a place nested in another
            // counts only in its own walk.
            settings.skipPaths = everyPlace;
            settings.skipPaths.removeAll(place);
            const qint64 bytes = FolderWalk::measure(place, settings).bytes;
            // Places that hold nothing do not enter the bucket's list.
            if (bytes < 1)
                continue;
            bucket.paths.append(place);
            // path keeps the largest single place; on a tie the earlier place stays.
            if (bytes > largest) {
                largest = bytes;
                bucket.path = place;
            }
            bucket.bytes = Saturating::add(bucket.bytes, bytes);
        }
        // Empty targets are left out, and only kept buckets add to the measured total.
        if (bucket.bytes >= 1) {
            out.buckets.append(bucket);
            measured = Saturating::add(measured, bucket.bytes);
        }
    }

    progress(restLabel(), double(n) / double(n + 1));
    const DiskStats disk = DiskMonitor::readVolumeStats();
    // Free bytes are clamped into 0 to total, so used bytes are never negative nor above the
    // total.
    out.freeBytes = std::clamp<qint64>(disk.freeBytes, 0, disk.totalBytes);
    out.usedBytes = disk.totalBytes - out.freeBytes;
    // No system bucket when the measured bytes reach or exceed the used bytes.
    if (out.usedBytes - measured >= 1)
        out.buckets.append({DiskComposition::systemId(), systemLabel(), out.usedBytes - measured,
                            DiskComposition::systemColor(), {}, {}});
    progress(doneLabel(), 1.0);
    out.measuredAt = QDateTime::currentDateTimeUtc();
    return out;
}
