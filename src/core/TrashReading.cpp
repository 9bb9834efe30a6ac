// The Trash monitor's reading and measuring of the trashes, on worker
// threads: the home trash at once, each volume's trashes in a look under
// VolumeLooks' bound.
#include "core/TrashMonitor.h"

#include "platform/FileFacts.h"
#include "platform/Trash.h"
#include "platform/VolumeLooks.h"

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// A Trash whose folder was never made is empty, not unreadable.
bool trashFolderMissing()
{
    // True only when lstat fails with ENOENT; any other failure, such as a denied search, leaves
    // the home trash unreadable. lstat does not follow the last link, so a dangling link there
    // still counts as existing.
    struct stat st {};
    return ::lstat(FileFacts::encode(Trash::filesPath()).constData(), &st) != 0 && errno == ENOENT;
}

} // namespace

QByteArray TrashMonitor::Reading::stamp() const
{
    // The home stamp comes first, then each answered volume's in the reading's order: a change in
    // any trash, or a volume joining or leaving the answered set, changes the bytes.
    QByteArray out = homeStamp;
    for (const VolumePart& volume : volumes)
        out += volume.stamp;
    return out;
}

int TrashMonitor::Reading::entryCount() const
{
    // An unlisted home trash counts 0 entries.
    qsizetype n = homeEntries ? homeEntries->size() : 0;
    for (const VolumePart& volume : volumes)
        n += volume.entries.size();
    return int(n);
}

TrashMonitor::Reading TrashMonitor::read()
{
    const Trash::Layout layout = Trash::findLayout();
    Reading reading;
    const QString home = Trash::homeTrashPath();
    reading.homeStamp = Trash::stamp({home});
    reading.homeEntries = Trash::allEntries({home});
    if (!reading.homeEntries && trashFolderMissing())
        reading.homeEntries = QStringList();
    reading.silent = layout.silent;

    // Each look fills its own volume's part; those of looks that answered
    // are read once they ended.
    QList<QByteArray> keys;
    // Shared ownership keeps each part alive for a look that is still running when
    // VolumeLooks::each returns; only the parts of answered looks are read below.
    const auto parts = std::make_shared<std::vector<std::pair<QStringList, VolumePart>>>();
    for (const Trash::VolumeTrashes& volume : layout.volumes) {
        keys << volume.key;
        parts->push_back({volume.roots, VolumePart{volume.top, volume.key, {}, {}}});
    }
    const std::vector<bool> answered = VolumeLooks::each(keys, [parts](qsizetype i, VolumeLooks::Pulse&) {
        auto& [roots, part] = (*parts)[size_t(i)];
        part.stamp = Trash::stamp(roots);
        // A volume trash that cannot be listed counts as empty; only the home trash decides
        // readability.
        part.entries = Trash::allEntries(roots).value_or(QStringList());
    });
    for (size_t i = 0; i < answered.size(); ++i) {
        if (answered[i])
            reading.volumes << (*parts)[i].second;
        else
            reading.silent << (*parts)[i].second.top;
    }
    return reading;
}

TrashMonitor::Measured TrashMonitor::measure(const Measurer& measurer, const Reading& reading,
                                             const CancelToken& cancel)
{
    Measured measured;
    // The stamp gains only the volumes that answered here too, so it differs from the reading's
    // stamp when one fell silent while being measured.
    measured.stamp = reading.homeStamp;
    // The home trash is measured on this thread, without a progress counter; unlisted or empty, it
    // adds nothing.
    if (reading.homeEntries && !reading.homeEntries->isEmpty())
        measured.bytes = measurer(*reading.homeEntries, cancel, nullptr);
    QList<QByteArray> keys;
    for (const VolumePart& volume : reading.volumes)
        keys << volume.key;
    const auto volumes = std::make_shared<const QList<VolumePart>>(reading.volumes);
    const auto sums = std::make_shared<std::vector<qint64>>(size_t(volumes->size()), 0);
    const std::vector<bool> answered = VolumeLooks::each(
        keys,
        [measurer, volumes, sums, cancel](qsizetype i, VolumeLooks::Pulse& pulse) {
            (*sums)[size_t(i)] = measurer(volumes->at(i).entries, cancel, &pulse.progress);
        },
        [cancel] { return cancel.isCancelled(); });
    for (size_t i = 0; i < answered.size(); ++i) {
        const VolumePart& volume = volumes->at(qsizetype(i));
        if (answered[i]) {
            measured.bytes += (*sums)[i];
            measured.stamp += volume.stamp;
        } else {
            measured.silent << volume.top;
            // Counts the entries the reading found on a volume that then did not answer the
            // measurement.
            measured.leftOutEntries += int(volume.entries.size());
        }
    }
    return measured;
}
