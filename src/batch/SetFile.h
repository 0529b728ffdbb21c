#pragma once

#include "core/SharedState.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

// The set file that Topas reads: 16 lines, each ended by CR LF.
namespace SetFile {

struct Names {
    QString batchFolder;    // ends with "\"
    QString modelFolder;    // as the model list reports it, no trailing "\" except a drive root
    QString picturesFolder; // ends with "\"
    QString modelStem;
    QString pictureStem;
    QString setStem;
};

QStringList lines(const Names &n, const SharedState &options, const QLocale &locale,
                  const QDateTime &written);
QByteArray bytes(const Names &n, const SharedState &options, const QLocale &locale,
                 const QDateTime &written);

} // namespace SetFile
