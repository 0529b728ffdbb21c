#pragma once

#include <QString>

class FolderReads;
class QTextStream;

namespace CommandLine
{

// What "zerbalo status" tells of a batch folder: the entries of its queue (all of them, or the
// first and the last of a long queue and how many lie between), the set files no entry names
// (an empty or incomplete one said as such) and the entries whose set file is not there. The
// queue is read as a stream, so that a queue of any size costs little memory. False when the
// queue cannot be read.
bool reportQueue(const QString &batchFolder, FolderReads &reads, QTextStream &out, QTextStream &err);

} // namespace CommandLine
