/*
 * Sorts the given names into chosen indices and unreadable names by comparing each file's local
 * change date with today through the caller's test.
 */
#include "ModelChoice.h"

#include "files/FileSystem.h"

namespace ModelChoice {

ByDate byChangeDate(const QString &folder, const QStringList &names, const QDate &today,
                    const std::function<bool(int daysAgo)> &take, const Fs::HostNames *hostNames)
{
    ByDate out;
    const std::vector<Fs::FileStat> stats = Fs::statFiles(folder, names, hostNames);
    for (int i = 0; i < names.size(); ++i) {
        if (!stats[i].ok)
            out.unreadable << names[i];
        else if (take(int(Fs::localTime(stats[i].modified).date().daysTo(today))))
            out.hits.push_back(i);
    }
    return out;
}

} // namespace ModelChoice
