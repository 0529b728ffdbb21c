#include "CommandLine.h"

#include "batch/ModelChoice.h"
#include "batch/SaveRun.h"
#include "core/AppInfo.h"
#include "core/FolderSettings.h"
#include "core/RenderOptions.h"
#include "core/TextLines.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "files/FileSystem.h"
#include "seams/InputProbe.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringTokenizer>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <io.h>
#endif

namespace CommandLine
{

namespace
{

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int)
{
    g_interrupted = 1;
}

// Ctrl+C stops a run between two files, as a key press stops it in the window.
class InterruptProbe : public InputProbe
{
public:
    bool inputPending() override { return g_interrupted != 0; }
};

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO);
#else
    return ::_isatty(_fileno(stderr));
#endif
}

const char *const helpText =
    "Aufruf: zerbalo [BEFEHL [OPTIONEN]]\n"
    "Ohne Befehl öffnet sich das Fenster.\n"
    "\n"
    "Befehle:\n"
    "  speichern [MODELL ...]   Set-Dateien schreiben und an batch.que anhängen, wie\n"
    "                           \"Batch-Aufträge speichern\" (englisch: save)\n"
    "  status                   Ordner, Optionen, Einträge in batch.que, Set-Dateien ohne\n"
    "                           Eintrag und Einträge ohne Set-Datei\n"
    "\n"
    "Auswahl der Modelle (für speichern):\n"
    "  MODELL                   Dateiname im Modell-Ordner oder ein Pfad (c:\\modelle\\a.mdl)\n"
    "  --heute, --today         die heute geänderten Modelle\n"
    "  --tage N, --days N       die in den letzten N Tagen und heute geänderten Modelle\n"
    "  --alle, --all            alle Modelle der Liste\n"
    "  --muster TEXT, --pattern TEXT\n"
    "                           nur Dateien, deren Name mit TEXT beginnt (wie das\n"
    "                           Auswahlkriterium; Platzhalter * und ?), dann \"*.mdl\"\n"
    "\n"
    "Für diesen Aufruf statt der Einstellungen:\n"
    "  --modelle ORDNER, --models ORDNER\n"
    "  --batch ORDNER\n"
    "  --bilder ORDNER, --pictures ORDNER\n"
    "  --probe, --dry-run       nichts schreiben, nur zeigen, was geschrieben würde\n"
    "\n"
    "  --hilfe, --help, -h      dieser Text\n"
    "  --version, -V            die Version\n"
    "\n"
    "Ausgabe: je eingetragene Set-Datei eine Zeile (stdout); Meldungen auf stderr.\n"
    "Rückgabewert: 0 alles eingetragen, 1 Modelle übersprungen oder nicht geschrieben,\n"
    "2 falscher Aufruf, 3 nichts eingetragen (Batch-Ordner fehlt, batch.que nicht lesbar\n"
    "oder gesperrt, abgebrochen).\n";

struct Options {
    QString command;
    QStringList models;
    enum class Filter { None, Today, Days, All } filter = Filter::None;
    double days = 0;
    QString pattern;
    QString modelsFolder, batchFolder, picturesFolder;
    bool dryRun = false;
};

// Parses the arguments; an empty result means success, otherwise the message for stderr.
QString parse(const QStringList &args, Options &o)
{
    const auto is = [](const QString &a, std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (a == QLatin1String(n))
                return true;
        return false;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString a = args[i];
        QString value;
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const bool hasInlineValue = a.startsWith(QLatin1String("--")) && eq > 0;
        if (hasInlineValue) {
            value = a.mid(eq + 1);
            a = a.left(eq);
        }
        const auto takeValue = [&](QString &into) -> QString {
            if (hasInlineValue) {
                into = value;
                return {};
            }
            if (i + 1 >= args.size())
                return QStringLiteral("Zu %1 fehlt der Wert.").arg(a);
            into = args[++i];
            return {};
        };
        const auto setFilter = [&](Options::Filter f) -> QString {
            if (o.filter != Options::Filter::None)
                return QStringLiteral("Nur eine von --heute, --tage und --alle ist möglich.");
            o.filter = f;
            return {};
        };
        QString problem;
        if (is(a, {"--hilfe", "--help", "-h"})) {
            o.command = QStringLiteral("hilfe");
        } else if (is(a, {"--version", "-V"})) {
            o.command = QStringLiteral("version");
        } else if (is(a, {"--heute", "--today"})) {
            problem = setFilter(Options::Filter::Today);
        } else if (is(a, {"--alle", "--all"})) {
            problem = setFilter(Options::Filter::All);
        } else if (is(a, {"--tage", "--days"})) {
            QString n;
            problem = takeValue(n);
            bool ok = false;
            o.days = n.toDouble(&ok);
            if (problem.isEmpty() && (!ok || o.days < 0))
                problem = QStringLiteral("--tage braucht eine Zahl von Tagen, nicht \"%1\".").arg(n);
            if (problem.isEmpty())
                problem = setFilter(Options::Filter::Days);
        } else if (is(a, {"--muster", "--pattern"})) {
            problem = takeValue(o.pattern);
        } else if (is(a, {"--modelle", "--models"})) {
            problem = takeValue(o.modelsFolder);
        } else if (is(a, {"--batch"})) {
            problem = takeValue(o.batchFolder);
        } else if (is(a, {"--bilder", "--pictures"})) {
            problem = takeValue(o.picturesFolder);
        } else if (is(a, {"--probe", "--dry-run"})) {
            o.dryRun = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            problem = QStringLiteral("Unbekannte Option: %1").arg(args[i]);
        } else if (o.command.isEmpty()) {
            if (is(a, {"speichern", "save"}))
                o.command = QStringLiteral("speichern");
            else if (is(a, {"status"}))
                o.command = QStringLiteral("status");
            else
                problem = QStringLiteral("Unbekannter Befehl: %1").arg(a);
        } else {
            o.models << a;
        }
        if (!problem.isEmpty())
            return problem;
    }
    if (o.command == QLatin1String("status") && (!o.models.isEmpty() || o.filter != Options::Filter::None))
        return QStringLiteral("status nimmt keine Modelle.");
    if (o.command == QLatin1String("speichern")) {
        if (o.models.isEmpty() && o.filter == Options::Filter::None)
            return QStringLiteral("Keine Modelle gewählt: MODELL, --heute, --tage N oder --alle angeben.");
        if (!o.models.isEmpty() && o.filter != Options::Filter::None)
            return QStringLiteral("Modelle nach Namen oder nach --heute/--tage/--alle wählen, nicht beides.");
    }
    return {};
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
    const DriveMap::Batch batch;
    // The run's other two folders are read while the models are listed.
    Fs::readFolderAhead(s.batchFolder);
    Fs::readFolderAhead(s.picturesFolder);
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

    applyDefaultOptions(s);
    SaveRun::Input in;
    in.batchFolder = s.batchFolder;
    in.picturesFolder = s.picturesFolder;
    in.modelFolder = listFolder;
    in.options = s;
    in.entries = entries;
    in.isSelected = [&chosen](int i) { return chosen[i]; };
    in.dryRun = o.dryRun;

    InterruptProbe probe;
    InputProbe::setInstance(&probe);
    g_interrupted = 0;
    const auto previous = std::signal(SIGINT, onInterrupt);
    QElapsedTimer clock;
    clock.start();
    const bool terminal = stderrIsTerminal();
    bool barShown = false;
    const SaveRun::Result r = SaveRun::run(in, QLocale(), [&](int percent) {
        if (terminal && clock.elapsed() > 1000) {
            err << "\r" << qSetFieldWidth(3) << percent << qSetFieldWidth(0) << " %" << Qt::flush;
            barShown = true;
        }
    });
    std::signal(SIGINT, previous);
    InputProbe::setInstance(nullptr);
    if (barShown)
        err << "\r      \r" << Qt::flush;

    // Ten thousand lines are printed from the run's text without a string each; the run
    // counted them.
    const auto lines = QStringTokenizer(r.newLines, u"\r\n", Qt::SkipEmptyParts);
    for (const QString &name : r.skipped) {
        err << "Übersprungen (Dateiname ungeeignet): " << name << '\n';
        ++problems;
    }
    for (const QString &name : r.failed) {
        err << "Nicht geschrieben: " << s.batchFolder << name << '\n';
        ++problems;
    }
    const auto notQueued = [&](const QString &why) {
        err << why << '\n';
        if (r.count > 0 && !o.dryRun) {
            err << r.count << " Set-Datei(en) geschrieben, nicht in batch.que eingetragen:\n";
            for (const QStringView l : lines)
                err << "  " << l.left(l.size() - 4) << ".set\n";
        }
        return NothingQueued;
    };
    if (r.cancelled)
        return notQueued(QStringLiteral("Abgebrochen."));
    if (r.batchFolderMissing)
        return notQueued(QStringLiteral("Batch-Ordner nicht gefunden: ") + s.batchFolder);
    if (o.dryRun) {
        for (const QStringView l : lines)
            out << l << '\n';
        err << "Probe: nichts geschrieben.\n";
        return problems > 0 ? SomeNotQueued : AllQueued;
    }
    switch (QueueAppend::write(s.batchFolder, r.newLines)) {
    case QueueAppend::Outcome::Saved:
        break;
    case QueueAppend::Outcome::FolderMissing:
        return notQueued(QStringLiteral("Batch-Ordner nicht gefunden: ") + s.batchFolder);
    case QueueAppend::Outcome::Unreadable:
        return notQueued(QStringLiteral("batch.que ist nicht lesbar und wurde nicht geändert"));
    case QueueAppend::Outcome::WriteFailed:
        return notQueued(QStringLiteral("batch.que konnte nicht gespeichert werden"));
    case QueueAppend::Outcome::Locked:
        return notQueued(QueueAppend::lockedMessage());
    }
    for (const QStringView l : lines)
        out << l << '\n';
    return problems > 0 ? SomeNotQueued : AllQueued;
}

int status(const Options &o, QTextStream &out, QTextStream &err)
{
    const SharedState s = settingsFor(o, err);
    out << "Batch-Ordner: " << s.batchFolder << '\n'
        << "Modell-Ordner: " << s.modelsFolder << '\n'
        << "Bilder-Ordner: " << s.picturesFolder << '\n'
        << "Programm: " << s.programPath << '\n'
        << s.fileTypeKey << s.fileType << '\n'
        << s.aspectRatioKey << s.aspectRatio << '\n'
        << s.resolutionKey << s.resolution << '\n'
        << s.bitDepthKey << s.bitDepth << '\n'
        << s.compressionKey << s.compression << '\n';
    if (!Fs::folderExists(s.batchFolder)) {
        err << "Batch-Ordner nicht gefunden: " << s.batchFolder << '\n';
        return NothingQueued;
    }
    const QString queuePath = s.batchFolder + QStringLiteral("batch.que");
    QStringList entries;
    if (Fs::fileExists(queuePath)) {
        const Fs::ReadResult r = Fs::readAll(queuePath);
        if (r.status != Fs::ReadStatus::Ok) {
            err << "batch.que ist nicht lesbar\n";
            return NothingQueued;
        }
        for (const QString &line : TextLines::split(TextLines::withoutByteOrderMark(r.bytes)))
            if (!line.trimmed().isEmpty())
                entries << line;
    }
    out << "batch.que: " << entries.size() << " Einträge\n";
    QSet<QString> queued;
    for (const QString &e : entries) {
        out << "  " << e << '\n';
        queued.insert(DriveMap::lowerKey(e.trimmed()));
    }
    const QStringList sets = Fs::listFiles(Fs::listFolderText(s.batchFolder), QStringLiteral("*.set"), false);
    QStringList unqueued;
    QSet<QString> present;
    for (const QString &name : sets) {
        const QString full = DriveMap::lowerKey(s.batchFolder + name);
        present.insert(full);
        if (!queued.contains(full))
            unqueued << s.batchFolder + name;
    }
    out << "Set-Dateien ohne Eintrag in batch.que: " << unqueued.size() << '\n';
    for (const QString &u : unqueued)
        out << "  " << u << '\n';
    QStringList missing;
    for (const QString &e : entries) {
        const QString key = DriveMap::lowerKey(e.trimmed());
        if (!present.contains(key) && !Fs::fileExists(e.trimmed()))
            missing << e;
    }
    out << "Einträge ohne Set-Datei: " << missing.size() << '\n';
    for (const QString &m : missing)
        out << "  " << m << '\n';
    return AllQueued;
}

} // namespace

bool wanted(int argc)
{
    return argc > 1;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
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
        out << AppInfo::productName() << ' ' << AppInfo::versionText() << '\n';
        code = AllQueued;
    } else if (o.command == QLatin1String("status")) {
        code = status(o, out, err);
    } else if (o.command == QLatin1String("speichern")) {
        code = save(o, out, err);
    } else {
        err << "Kein Befehl angegeben.\nzerbalo --hilfe zeigt, wie es geht.\n";
    }
    out.flush();
    err.flush();
    return code;
}

} // namespace CommandLine
