#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "TextLines.h"

#include <vector>

// A render machine the save run can send jobs to.
struct RenderMachine {
    QString name;
    QString folderHere;  // its batch folder as this machine reaches it ("\\render2\topas\batch\")
    QString folderThere; // the same folder as that machine names it ("c:\topas\batch\")
    int weight = 1;      // its share of a run spread over every machine
    bool operator==(const RenderMachine &) const = default;
};

// The settings file "Render_Rechner.txt" beside the program, one machine per line:
//   name|batch folder as reached here|batch folder as that machine names it|weight
// Lines beginning with "#" are notes. Without the file there are no machines, and every job is
// this machine's. An editor may have saved it as UTF-8 (with or without a byte-order mark): it
// is read so and written back so.
namespace RenderMachines
{

QString filePath();

struct Read {
    QList<RenderMachine> machines;
    QStringList notes; // lines left out and why, in German
    int refused = 0;   // machine lines left out
};
Read read();

QByteArray bytes(const QList<RenderMachine> &machines,
                 TextLines::Encoding encoding = TextLines::Encoding::Windows1252);
// Replaces the file as a whole (removes it for no machines); false when it could not be written.
bool write(const QList<RenderMachine> &machines);

// What is wrong with the list, in German (a name missing or twice, a folder that does not end
// in "\", a weight below 1); empty when nothing is.
QString problem(const QList<RenderMachine> &machines);

// Which of `weights.size()` machines takes each of `count` models: by weight, in model order,
// each machine a run of consecutive models (weights 2 and 1 over 6 models: 0 0 0 0 1 1).
std::vector<int> spread(const std::vector<int> &weights, int count);

} // namespace RenderMachines
