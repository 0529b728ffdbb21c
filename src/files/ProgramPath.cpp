#include "ProgramPath.h"

#include "DriveMap.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace
{

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Characters a short name cannot hold; they become "_" in it.
bool invalidInShortName(QChar c)
{
    static const QString invalid = QStringLiteral("*?<>|\"+=,;[] ~.");
    return c.unicode() < 0x20 || c.unicode() > 0x7e || invalid.contains(c);
}

// The extension as a short name carries it: after the last dot that is neither first nor last.
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

// Wine gives a long name a short one of four letters, "~" and three letters of a hash of the
// whole name ("PROG~X2Q"), plus the extension's first three.
QString wineShortName(const QString &name)
{
    static const char hashChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const QString lower = name.toLower();
    quint16 hash = 0xbeef;
    for (qsizetype i = 0; i + 1 < lower.size(); ++i)
        hash = quint16((hash << 3) ^ (hash >> 5) ^ lower[i].unicode() ^ (lower[i + 1].unicode() << 8));
    if (!lower.isEmpty())
        hash = quint16((hash << 3) ^ (hash >> 5) ^ lower.back().unicode());
    const qsizetype dot = extensionDot(name);
    const qsizetype stemEnd = dot < 0 ? name.size() : dot;
    QString out;
    for (qsizetype i = 0; i < 4 && i < stemEnd; ++i)
        out += invalidInShortName(name[i]) ? QLatin1Char('_') : name[i].toUpper();
    while (out.size() < 5)
        out += QLatin1Char('~');
    out += QLatin1Char(hashChars[(hash >> 10) & 0x1f]);
    out += QLatin1Char(hashChars[(hash >> 5) & 0x1f]);
    out += QLatin1Char(hashChars[hash & 0x1f]);
    if (dot >= 0) {
        out += QLatin1Char('.');
        for (qsizetype i = dot + 1; i < name.size() && i < dot + 4; ++i)
            out += invalidInShortName(name[i]) ? QLatin1Char('_') : name[i].toUpper();
    }
    return out;
}

// Windows' own numbered form: the first six valid letters, "~", a number, the extension's first
// three ("PROGRA~1").
QString stemOfNumbered(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    QString stem;
    for (qsizetype i = 0; i < (dot < 0 ? name.size() : dot) && stem.size() < 6; ++i)
        if (name[i] != QLatin1Char(' ') && name[i] != QLatin1Char('.'))
            stem += invalidInShortName(name[i]) ? QLatin1Char('_') : name[i].toUpper();
    return stem;
}

QString extensionOfNumbered(const QString &name)
{
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1, 3).toUpper();
}

} // namespace

namespace ProgramPath
{

QString tidy(const QString &pathText)
{
    QString t = pathText.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2).trimmed();
    // The root ("c:\", or "\\server\share\") stays; below it "." goes and ".." takes one back.
    qsizetype rootEnd = 0;
    if (t.size() >= 2 && t[1] == QLatin1Char(':'))
        rootEnd = 2;
    else if (t.size() >= 2 && isSeparator(t[0]) && isSeparator(t[1])) {
        int seps = 0;
        for (rootEnd = 2; rootEnd < t.size() && seps < 2; ++rootEnd)
            seps += isSeparator(t[rootEnd]);
        if (seps == 2)
            --rootEnd;
    }
    QString root = t.left(rootEnd);
    root.replace(QLatin1Char('/'), QLatin1Char('\\'));
    QStringList parts;
    QString part;
    const auto flush = [&] {
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != QLatin1String("."))
            parts << part;
        part.clear();
    };
    for (qsizetype i = rootEnd; i < t.size(); ++i) {
        if (isSeparator(t[i]))
            flush();
        else
            part += t[i];
    }
    flush();
    const bool absolute = rootEnd < t.size() && isSeparator(t[rootEnd]);
    QString out = root;
    if (absolute || (rootEnd == 2 && !parts.isEmpty()))
        out += QLatin1Char('\\');
    out += parts.join(QLatin1Char('\\'));
    return out;
}

bool isShortNameOf(const QString &shortName, const QString &longName, const QStringList &siblings)
{
    if (shortName.compare(longName, Qt::CaseInsensitive) == 0)
        return true;
    if (shortName.compare(wineShortName(longName), Qt::CaseInsensitive) == 0)
        return true;
    // "STEM~N.EXT": the N-th entry, in name order, with that stem and extension.
    const qsizetype tilde = shortName.indexOf(QLatin1Char('~'));
    if (tilde < 1)
        return false;
    const qsizetype dot = shortName.indexOf(QLatin1Char('.'), tilde);
    bool isNumber = false;
    const int n = shortName.mid(tilde + 1, dot < 0 ? -1 : dot - tilde - 1).toInt(&isNumber);
    if (!isNumber || n < 1)
        return false;
    const QString stem = shortName.left(tilde).toUpper();
    const QString ext = dot < 0 ? QString() : shortName.mid(dot + 1).toUpper();
    const auto fits = [&](const QString &name) {
        return stemOfNumbered(name).startsWith(stem) && extensionOfNumbered(name) == ext;
    };
    if (!fits(longName))
        return false;
    int count = 0;
    for (const QString &s : siblings) {
        count += fits(s);
        if (s == longName)
            return count == n;
    }
    return false;
}

QString normal(const QString &pathText)
{
    const QString t = tidy(pathText);
#ifdef Q_OS_WIN
    // Windows knows its short names itself.
    const QString host = DriveMap::toHost(t);
    if (!host.isEmpty()) {
        const std::wstring in = QDir::toNativeSeparators(host).toStdWString();
        wchar_t out[32768];
        const DWORD n = ::GetLongPathNameW(in.c_str(), out, DWORD(std::size(out)));
        if (n > 0 && n < std::size(out))
            return DriveMap::fromHost(QDir::fromNativeSeparators(QString::fromWCharArray(out, int(n))));
    }
    return t;
#else
    if (!t.contains(QLatin1Char('~')))
        return t;
    // Component by component: a short name that the folder does not hold as it stands is
    // replaced by the entry it stands for.
    const QStringList parts = t.split(QLatin1Char('\\'));
    QString done = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts[i];
        const QString folderHost = DriveMap::toHost(done + QLatin1Char('\\'));
        DriveMap::Kind kind = DriveMap::Kind::Missing;
        DriveMap::toHost(done + QLatin1Char('\\') + part, &kind);
        if (part.contains(QLatin1Char('~')) && kind == DriveMap::Kind::Missing && !folderHost.isEmpty()) {
            const QStringList siblings =
                QDir(folderHost).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
            for (const QString &s : siblings)
                if (isShortNameOf(part, s, siblings)) {
                    part = s;
                    break;
                }
        }
        done += QLatin1Char('\\') + part;
    }
    return done;
#endif
}

} // namespace ProgramPath
