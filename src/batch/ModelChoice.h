#pragma once

#include "files/FileSystem.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// How models are chosen by their change date, for the window's date filters and the command line.
namespace ModelChoice {

struct ByDate {
    std::vector<int> hits;  // indices of the chosen entries, ascending
    QStringList unreadable; // entries whose date could not be read
};

// The entries of `folder` whose change date lies a number of days before `today` that `take`
// accepts (0 is today; a date in the future gives a negative number).
// `hostNames`: the names as the folder's listing gave them in the host's bytes, if at hand.
ByDate byChangeDate(const QString &folder, const QStringList &names, const QDate &today,
                    const std::function<bool(int daysAgo)> &take, const Fs::HostNames *hostNames = nullptr);

// "Heute" and "Tage zurück N".
inline bool isToday(int daysAgo) { return daysAgo == 0; }
inline std::function<bool(int)> withinDays(double days)
{
    return [days](int daysAgo) { return daysAgo <= days; };
}

} // namespace ModelChoice
