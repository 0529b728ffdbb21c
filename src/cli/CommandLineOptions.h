#pragma once

#include <QString>
#include <QStringList>

namespace CommandLine
{

// What the arguments ask for, parsed apart from carrying it out.
struct Options {
    QString command;
    QStringList models;
    enum class Filter { None, Today, Days, All } filter = Filter::None;
    double days = 0;
    QString pattern;
    QString modelsFolder, batchFolder, picturesFolder;
    bool dryRun = false;
    QString machine; // --rechner: a render machine's name or "alle"; empty for this machine
};


// Parses the arguments; an empty result means success, otherwise the message for stderr.
QString parse(const QStringList &args, Options &o);

// The text of "zerbalo --hilfe".
extern const char *const helpText;

} // namespace CommandLine
