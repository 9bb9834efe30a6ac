/*
 * Backs a two-level model with an in-memory vector of groups, each a title plus a list of detail
 * names. make builds fixture data. Each mutator edits m_groups between the base class's matching
 * begin and end calls. The protected overrides answer the base's count and data queries from that
 * same vector. Byte sizes are derived: each detail reports 1,000,000 and each group reports that
 * times its detail count.
 */
#pragma once

#include "ui/components/TwoLevelModel.h"

#include <QStringList>
#include <QVector>

// A two-level model over plain lists for tests: group g is titled "Group g"
// and holds named details. The mutators frame their changes the way a tool's
// model must.
class FakeGroupsModel : public TwoLevelModel {
public:
    // The roles follow FirstCustomRole in order, and customRoleNames exposes them as title, name,
    // path and bytes.
    enum Roles { TitleRole = FirstCustomRole, NameRole, PathRole, BytesRole };

    struct Group {
        QString title;
        QStringList details;
    };

    using TwoLevelModel::TwoLevelModel;

    // `groups` groups of `perGroup` details each.
    static QVector<Group> make(int groups, int perGroup)
    {
        QVector<Group> out;
        out.reserve(groups);
        for (int g = 0; g < groups; ++g) {
            // For example, make(2, 3) gives "Group 0" holding file-0-0.bin to file-0-2.bin, then
            // "Group 1" holding file-1-0.bin to file-1-2.bin.
            Group group{QStringLiteral("Group %1").arg(g), {}};
            for (int d = 0; d < perGroup; ++d)
                group.details << QStringLiteral("file-%1-%2.bin").arg(g).arg(d);
            out << group;
        }
        return out;
    }

    void reset(QVector<Group> groups)
    {
        beginResetGroups();
        m_groups = std::move(groups);
        endResetGroups();
    }
    void insertGroups(int at, const QVector<Group>& groups)
    {
        // The announced range is inclusive, so inserting 2 groups at 3 announces 3 to 4.
        beginInsertGroups(at, at + int(groups.size()) - 1);
        for (int i = 0; i < groups.size(); ++i)
            m_groups.insert(at + i, groups[i]);
        endInsertGroups();
    }
    void removeGroups(int first, int last)
    {
        beginRemoveGroups(first, last);
        // The count comes from the inclusive range: first 1 and last 2 remove 2 groups.
        m_groups.remove(first, last - first + 1);
        endRemoveGroups();
    }
    void removeDetails(int group, int first, int last)
    {
        beginRemoveDetails(group, first, last);
        m_groups[group].details.remove(first, last - first + 1);
        endRemoveDetails();
    }
    void insertDetails(int group, int at, const QStringList& names)
    {
        beginInsertDetails(group, at, at + int(names.size()) - 1);
        for (int i = 0; i < names.size(); ++i)
            m_groups[group].details.insert(at + i, names[i]);
        endInsertDetails();
    }
    void moveGroup(int from, int to)
    {
        beginMoveGroup(from, to);
        m_groups.move(from, to);
        endMoveGroup();
    }
    void retitle(int group, const QString& title)
    {
        m_groups[group].title = title;
        // Only the title changed, so only TitleRole is reported for the group.
        groupChanged(group, false, {TitleRole});
    }

    const QVector<Group>& groups() const { return m_groups; }

protected:
    int groupCount() const override { return int(m_groups.size()); }
    int detailCount(int group) const override { return int(m_groups[group].details.size()); }
    QVariant groupData(int group, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case TitleRole:
            return m_groups[group].title;
        case BytesRole:
            // A group with 3 details reports 3,000,000 bytes.
            return qint64(m_groups[group].details.size()) * 1'000'000;
        default:
            return {};
        }
    }
    QVariant detailData(int group, int detail, int role) const override
    {
        const QString& name = m_groups[group].details[detail];
        switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return name;
        case PathRole:
            // The path is a fixed prefix joined to the detail's name.
            return QStringLiteral("/home/user/Documents/") + name;
        case BytesRole:
            return qint64(1'000'000);
        default:
            return {};
        }
    }
    QHash<int, QByteArray> customRoleNames() const override
    {
        return {{TitleRole, "title"}, {NameRole, "name"}, {PathRole, "path"}, {BytesRole, "bytes"}};
    }

private:
    QVector<Group> m_groups;
};
