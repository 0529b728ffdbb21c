#pragma once

#include <QByteArrayView>
#include <QString>

// The check of a run file of the inbox, fed piece by piece so that a file of any size costs a
// small constant of memory. The batch folder is shared and anyone may put a file into its
// inbox: a run is taken only when it consists of whole lines of printable Windows-1252 text,
// each a set file's path (ending in ".SET", any case) of at most 32 KB.
class RunLines
{
public:
    static constexpr qsizetype maxLine = 32 * 1024;

    // False once the text is found not to be a run; why() then says why (German).
    bool feed(QByteArrayView bytes);
    // After the last piece: false when the text ends inside a line.
    bool finish();
    qint64 lines() const { return m_lines; }
    QString why() const { return m_why; }

private:
    bool refuse(const QString &why);
    bool endLine();

    qint64 m_lines = 0;
    qsizetype m_length = 0; // of the current line, without its line break
    char m_tail[4] = {};    // its last four bytes, to see ".SET"
    bool m_carriageReturn = false;
    QString m_why;
};
