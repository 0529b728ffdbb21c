#include "CommandLine.h"
#include "core/Counted.h"
#include "CommandLineOptions.h"
#include "QueueReport.h"

#include "batch/Delivery.h"
#include "batch/ModelChoice.h"
#include "batch/SaveRun.h"
#include "batch/SaveStep.h"
#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "core/RenderMachines.h"
#include "core/RenderOptions.h"
#include "core/TextLines.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "files/FileSystem.h"
#include "files/FolderReads.h"
#include "files/Inbox.h"
#include "files/RunningPrograms.h"
#include "files/Background.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringTokenizer>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#else
#include <io.h>
#endif

namespace CommandLine
{

namespace
{

// Ctrl+C, and the ends a session or a service manager asks for (SIGTERM, SIGHUP), stop a run
// between two files, as a key press stops it in the window: what was written is then named.
Background::Stop *g_stop = nullptr;

void onInterrupt(int)
{
    if (g_stop)
        g_stop->request();
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO);
#else
    return ::_isatty(_fileno(stderr));
#endif
}

// The settings as the window would have them at start-up, with the run's own folders over them.
SharedState settingsFor(const Options &o, QTextStream &err)
{
    SharedState s;
    QStringList notes = FolderSettings::readAsAtStart(s);
    if (!o.batchFolder.isEmpty())
        s.batchFolder = FolderSettings::asFolder(o.batchFolder);
    if (!o.modelsFolder.isEmpty())
        s.modelsFolder = FolderSettings::asFolder(o.modelsFolder);
    if (!o.picturesFolder.isEmpty())
        s.picturesFolder = FolderSettings::asFolder(o.picturesFolder);
    notes << RenderOptions::read(s);
    for (const QString &n : notes)
        err << n << '\n';
    return s;
}

// A model argument that names its folder: "c:\modelle\a.mdl".
bool isPathText(const QString &model)
{
    return model.contains(QLatin1Char('\\')) || model.contains(QLatin1Char('/')) ||
           model.contains(QLatin1Char(':'));
}

// What became of one destination's share of a save run: its queued lines on stdout, the rest
// on stderr, as the window's message line says it; the exit code it alone would give.
int reportPart(const Delivery::Part &part, bool dryRun, bool named, QTextStream &out, QTextStream &err)
{
    const SaveRun::Result &r = part.run;
    if (named)
        err << "Rechner " << part.to.machine << ": " << Counted::of(r.count, "Auftrag", "Aufträge") << '\n';
    const SaveStep::Report report = SaveStep::report(part, dryRun);
    for (const QString &problem : report.problems)
        err << problem << '\n';
    // Ten thousand lines are printed from the run's text without a string each; the run
    // counted them.
    const auto lines = QStringTokenizer(r.newLines, u"\r\n", Qt::SkipEmptyParts);
    if (report.writtenNotQueued) {
        // They wait to be queued by hand.
        for (const QStringView l : lines)
            err << "  " << l.left(l.size() - 4) << ".set\n";
    }
    if (report.linesQueued)
        for (const QStringView l : lines)
            out << l << '\n';
    if (dryRun)
        err << "Probe: nichts geschrieben.\n";
    switch (report.verdict) {
    case SaveStep::Report::Verdict::AllQueued:
        return AllQueued;
    case SaveStep::Report::Verdict::SomeNotQueued:
        return SomeNotQueued;
    case SaveStep::Report::Verdict::NothingQueued:
        break;
    }
    return NothingQueued;
}

int save(const Options &o, QTextStream &out, QTextStream &err)
{
    SharedState s = settingsFor(o, err);
    // Models named with their folder choose that folder for this run.
    QString folder = s.modelsFolder;
    QString pathFolder;
    for (const QString &m : o.models) {
        if (!isPathText(m))
            continue;
        const QString parent = Fs::parentFolderName(m);
        if (!pathFolder.isEmpty() && parent.compare(pathFolder, Qt::CaseInsensitive) != 0) {
            err << "Die Modelle liegen in verschiedenen Ordnern: " << pathFolder << ", " << parent << '\n';
            return UsageError;
        }
        pathFolder = parent;
    }
    if (!pathFolder.isEmpty())
        folder = pathFolder;
    if (!Fs::folderExists(folder)) {
        err << "Modell-Ordner nicht gefunden: " << folder << '\n';
        return NothingQueued;
    }
    // The run's other two folders are read while the models are listed.
    // Asked by the run's listings too, so that a stop needs no folder read to its end.
    Background::Stop stop;
    FolderReads reads(&stop);
    Fs::readNamesAhead(s.batchFolder, reads);
    Fs::readNamesAhead(s.picturesFolder, reads);
    const QString listFolder = Fs::listFolderText(folder);
    const QString pattern = o.models.isEmpty() ? o.pattern + QStringLiteral("*.mdl") : QStringLiteral("*.*");
    Fs::HostNames hostNames;
    const QStringList entries = Fs::listFiles(listFolder, pattern, false, &hostNames);

    std::vector<bool> chosen(entries.size(), false);
    int problems = 0;
    if (!o.models.isEmpty()) {
        QHash<QString, int> byName;
        for (int i = 0; i < entries.size(); ++i)
            byName.insert(DriveMap::lowerKey(entries[i]), i);
        for (const QString &m : o.models) {
            const QString name =
                isPathText(m) ? m.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1) : m;
            const auto it = byName.constFind(DriveMap::lowerKey(name));
            if (it == byName.constEnd()) {
                err << "Modell nicht gefunden: " << m << '\n';
                ++problems;
                continue;
            }
            chosen[*it] = true;
        }
    } else if (o.filter == Options::Filter::All) {
        std::fill(chosen.begin(), chosen.end(), true);
    } else {
        const QDate today = Clock::instance().now().date();
        const ModelChoice::ByDate byDate = ModelChoice::byChangeDate(
            listFolder, entries, today,
            o.filter == Options::Filter::Today ? std::function<bool(int)>(ModelChoice::isToday)
                                               : ModelChoice::withinDays(o.days),
            &hostNames);
        for (int i : byDate.hits)
            chosen[i] = true;
        for (const QString &n : byDate.unreadable) {
            err << "Modell ohne lesbares Datum, nicht gewählt: " << n << '\n';
            ++problems;
        }
    }

    SaveRun::Input in =
        SaveStep::input(s, listFolder, entries, [&chosen](int i) { return chosen[i]; }, o.dryRun);
    in.reads = &reads;

    QString unknown;
    const RenderMachines::Read machines = RenderMachines::read();
    for (const QString &n : machines.notes)
        err << n << '\n';
    const QList<Destination> to =
        Delivery::destinations(o.machine, s.batchFolder, machines.machines, &unknown, machines.refused);
    if (to.isEmpty()) {
        err << unknown << '\n';
        return UsageError;
    }

    in.stop = &stop;
    g_stop = &stop;
    const auto previousInt = std::signal(SIGINT, onInterrupt);
    const auto previousTerm = std::signal(SIGTERM, onInterrupt);
#ifdef SIGHUP
    const auto previousHup = std::signal(SIGHUP, onInterrupt);
#endif
    QElapsedTimer clock;
    clock.start();
    const bool terminal = stderrIsTerminal();
    bool barShown = false;
    const Delivery::Spread spread = Delivery::run(in, to, s.programPath, QLocale(), [&](int percent) {
        if (terminal && clock.elapsed() > 1000) {
            err << "\r" << qSetFieldWidth(3) << percent << qSetFieldWidth(0) << " %" << Qt::flush;
            barShown = true;
        }
    });
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
#ifdef SIGHUP
    std::signal(SIGHUP, previousHup);
#endif
    g_stop = nullptr;
    if (barShown)
        err << "\r      \r" << Qt::flush;

    int code = problems > 0 ? SomeNotQueued : AllQueued;
    for (const Delivery::Part &part : spread.parts)
        code = std::max(code, reportPart(part, o.dryRun, spread.parts.size() > 1, out, err));
    return code;
}

int status(const Options &o, QTextStream &out, QTextStream &err)
{
    const SharedState s = settingsFor(o, err);
    out << "Einstellungen: " << AppInfo::settingsFolder() << '\n'
        << "Batch-Ordner: " << s.batchFolder << '\n'
        << "Modell-Ordner: " << s.modelsFolder << '\n'
        << "Bilder-Ordner: " << s.picturesFolder << '\n'
        << "Programm: " << s.programPath << '\n'
        << s.fileTypeKey << s.fileType << '\n'
        << s.aspectRatioKey << s.aspectRatio << '\n'
        << s.resolutionKey << s.resolution << '\n'
        << s.bitDepthKey << s.bitDepth << '\n'
        << s.compressionKey << s.compression << '\n';
    // The batch folder is read once for all the questions below.
    FolderReads reads;
    if (!Fs::folderExists(s.batchFolder, &reads)) {
        err << "Batch-Ordner nicht gefunden: " << s.batchFolder << '\n';
        return NothingQueued;
    }
    if (!reportQueue(s.batchFolder, reads, out, err))
        return NothingQueued;
    const QDateTime now = Clock::instance().now();
    const Fs::InboxState inbox = Fs::inboxState(s.batchFolder);
    if (inbox.lines > 0)
        out << "Eingang: " << Counted::of(inbox.lines, "Auftrag wartet", "Aufträge warten") << " auf die Übernahme\n";
    if (!inbox.problem.isEmpty())
        err << inbox.problem << ": " << s.batchFolder << "eingang\\\n";
    for (const QString &r : inbox.refused)
        err << "Eingang: " << r << " (bleibt liegen)\n";
    const RenderMachines::Read machines = RenderMachines::read();
    for (const QString &n : machines.notes)
        err << n << '\n';
    if (!machines.machines.isEmpty()) {
        out << "Render-Rechner:\n";
        QString unused;
        for (const Destination &d : Delivery::destinations(QStringLiteral("alle"), s.batchFolder, machines.machines, &unused))
            out << "  " << d.machine << ": " << Delivery::describe(Delivery::waiting(d, now)) << '\n';
    }
    return AllQueued;
}

// The inbox into the queue, on the machine that owns the queue, while its Topas does not run.
int take(const Options &o, QTextStream &out, QTextStream &err)
{
    const SharedState s = settingsFor(o, err);
    if (!Fs::folderExists(s.batchFolder)) {
        err << "Batch-Ordner nicht gefunden: " << s.batchFolder << '\n';
        return NothingQueued;
    }
    if (RunningPrograms::runs(s.programPath)) {
        err << "Topas arbeitet: nichts übernommen, "
            << Counted::of(Fs::inboxState(s.batchFolder).lines, "Auftrag wartet", "Aufträge warten") << " im Eingang\n";
        return NothingQueued;
    }
    const Fs::Taken t =
        Fs::takeInbox(s.batchFolder, 10000, [&] { return !RunningPrograms::runs(s.programPath); });
    if (!t.problem.isEmpty())
        err << t.problem << ": " << s.batchFolder << "eingang\\\n";
    for (const QString &r : t.refused)
        err << "Eingang: " << r << " (bleibt liegen)\n";
    const bool unsynced = t.status == Fs::AppendStatus::SavedUnsynced;
    if (t.status != Fs::AppendStatus::Saved && !unsynced) {
        err << SaveStep::queueProblem(QueueAppend::outcomeOf(t.status), s.batchFolder) << '\n';
        return NothingQueued;
    }
    out << Counted::of(t.lines, "Auftrag", "Aufträge") << " aus dem Eingang übernommen\n";
    if (unsynced)
        err << SaveStep::queueProblem(QueueAppend::outcomeOf(t.status), s.batchFolder) << '\n';
    if (t.topasAppeared)
        err << "Topas hat während der Übernahme begonnen: die Aufträge bleiben im Eingang, bis die nächste "
               "Übernahme sie in batch.que bestätigt\n";
    return t.unreadable > 0 || !t.problem.isEmpty() || unsynced || t.topasAppeared ? SomeNotQueued : AllQueued;
}

} // namespace

bool wanted(int argc)
{
    return argc > 1;
}

bool guardStandardStreams()
{
    bool outputClosed = false;
#ifdef Q_OS_UNIX
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
        outputClosed = outputClosed || fd == STDOUT_FILENO;
    }
#endif
    return outputClosed;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err, bool outputClosed)
{
#ifdef Q_OS_UNIX
    // A reader that went away (| head) is a failed write to be said, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    Options o;
    const QString problem = parse(arguments, o);
    if (!problem.isEmpty()) {
        err << problem << "\nzerbalo --hilfe zeigt, wie es geht.\n";
        return UsageError;
    }
    int code = UsageError;
    if (o.command == QLatin1String("hilfe")) {
        out << QString::fromUtf8(helpText);
        code = AllQueued;
    } else if (o.command == QLatin1String("version")) {
        // In the form of the GNU tools: program, package and version, then the licence.
        out << "zerbalo (" << AppInfo::productName() << ") " << AppInfo::versionText() << '\n'
            << "Copyright (C) 2024-2026 The Zerbalo developers. Alle Rechte vorbehalten.\n"
            << "Lizenz: proprietär; Weitergabe unverändert erlaubt, ohne Gewähr. Qt: GNU LGPL 3.\n";
        code = AllQueued;
    } else if (o.command == QLatin1String("status")) {
        code = status(o, out, err);
    } else if (o.command == QLatin1String("speichern")) {
        code = save(o, out, err);
    } else if (o.command == QStringLiteral("übernehmen")) {
        code = take(o, out, err);
    } else {
        err << "Kein Befehl angegeben.\nzerbalo --hilfe zeigt, wie es geht.\n";
    }
    out.flush();
    // Output nobody can read (a full disk, a closed or broken pipe) is no success: the queue is
    // as the command left it, and the caller learns that its output is missing.
    if (out.status() != QTextStream::Ok || (outputClosed && code != UsageError)) {
        err << "Die Ausgabe (stdout) ließ sich nicht schreiben.\n";
        if (code == AllQueued)
            code = SomeNotQueued;
    }
    err.flush();
    return code;
}

} // namespace CommandLine
