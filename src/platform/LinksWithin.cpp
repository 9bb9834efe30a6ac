/*
 * Resolves a path below a root one piece at a time, using lstat, and follows links only while they
 * stay inside the root. A work list of pieces is consumed from the front. A link's target pieces
 * are put back in front of what remains, so an absolute target restarts from the root. read()
 * hands the link-free result to SmallFile::read.
 */
#include "platform/LinksWithin.h"

#include "platform/FileFacts.h"
#include "platform/SmallFile.h"

#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace LinksWithin {

namespace {

constexpr int kMaxLinks = 40;

QStringList pieces(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

QString clean(const QString& path)
{
    const QString joined = pieces(path).join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

std::optional<QString> readLink(const QString& path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(FileFacts::encode(path).constData(), buffer.data(), size_t(buffer.size()));
    // A result that fills the whole buffer may be a truncated target, so it is refused, as is an
    // empty one.
    if (n <= 0 || n >= buffer.size())
        return std::nullopt;
    return FileFacts::decode(buffer.left(n));
}

} // namespace

std::optional<QString> resolve(const QString& rawRoot, const QString& rawPath)
{
    const QString root = clean(rawRoot);
    const QString path = clean(rawPath);
    // A relative root and "/" itself are refused. The check against root + "/" below keeps
    // "/rootx/y" from passing as inside "/root".
    if (!root.startsWith(QLatin1Char('/')) || root == QLatin1String("/"))
        return std::nullopt;
    if (path != root && !path.startsWith(root + QLatin1Char('/')))
        return std::nullopt;
    // `done`: the pieces below `root` reached so far, none of them a link.
    QStringList done;
    QStringList todo = pieces(path.mid(root.size()));
    int links = 0;
    while (!todo.isEmpty()) {
        const QString piece = todo.takeFirst();
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (done.isEmpty())
                return std::nullopt; // above the root
            done.removeLast();
            continue;
        }
        const QString current = root + QLatin1Char('/') + (done + QStringList{piece}).join(QLatin1Char('/'));
        struct stat st {};
        if (::lstat(FileFacts::encode(current).constData(), &st) != 0)
            return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            // Each link followed counts toward the limit of 40, which also ends a loop such as a
            // -> b -> a.
            const auto target = ++links <= kMaxLinks ? readLink(current) : std::nullopt;
            if (!target)
                return std::nullopt;
            if (target->startsWith(QLatin1Char('/'))) {
                const QString absolute = clean(*target);
                if (absolute != root && !absolute.startsWith(root + QLatin1Char('/')))
                    return std::nullopt;
                done.clear();
                todo = pieces(absolute.mid(root.size())) + todo;
            } else {
                todo = pieces(*target) + todo;
            }
            continue;
        }
        // A piece with more pieces after it must be a folder; the last piece may be of any type.
        if (!todo.isEmpty() && !S_ISDIR(st.st_mode))
            return std::nullopt;
        done << piece;
    }
    return done.isEmpty() ? root : root + QLatin1Char('/') + done.join(QLatin1Char('/'));
}

std::optional<QByteArray> read(const QString& root, const QString& path, qint64 limit)
{
    const auto resolved = resolve(root, path);
    if (!resolved)
        return std::nullopt;
    return SmallFile::read(*resolved, limit);
}

} // namespace LinksWithin
