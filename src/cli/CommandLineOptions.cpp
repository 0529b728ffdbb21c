/*
 * Turns the program's arguments into an Options value, and holds the help text that the "hilfe"
 * command prints. parse reads the arguments once, from left to right. Options fill fields of the
 * Options, the first bare word picks the command, and later bare words become model names. It
 * stops at the first problem and returns that message. After the loop it checks the combinations
 * that a command forbids or needs, so an empty result means the Options are complete for the
 * caller to carry out.
 */
#include "CommandLineOptions.h"

#include <cmath>

namespace CommandLine
{

// The option spellings listed here, German and English, are the ones that parse compares against
// below.
const char *const helpText =
    "Aufruf: zerbalo [BEFEHL [OPTIONEN]]\n"
    "Ohne Befehl öffnet sich das Fenster.\n"
    "\n"
    "Befehle:\n"
    "  speichern [MODELL ...]   Set-Dateien schreiben und an batch.que anhängen, wie\n"
    "                           \"Batch-Aufträge speichern\" (englisch: save)\n"
    "  status                   Ordner, Optionen, Einträge in batch.que, Set-Dateien ohne\n"
    "                           Eintrag und Einträge ohne Set-Datei, die Render-Rechner\n"
    "  übernehmen               die Aufträge aus dem Eingang (eingang\\) in batch.que\n"
    "                           übernehmen, wenn Topas auf diesem Rechner nicht läuft\n"
    "                           (für ein Anmeldeskript oder eine geplante Aufgabe)\n"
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
    "  --rechner NAME, --machine NAME\n"
    "                           für den Render-Rechner NAME (Render_Rechner.txt), oder\n"
    "                           \"alle\": nach Gewicht auf alle Rechner verteilt\n"
    "  --probe, --dry-run       nichts schreiben, nur zeigen, was geschrieben würde\n"
    "\n"
    "  --hilfe, --help, -h      dieser Text\n"
    "  --version, -V            die Version\n"
    "  --                       alles Weitere sind Modelle, auch wenn sie mit - beginnen\n"
    "\n"
    "Ausgabe: je eingetragene Set-Datei eine Zeile (stdout); Meldungen auf stderr.\n"
    "Rückgabewert: 0 alles eingetragen, 1 Modelle übersprungen oder nicht geschrieben,\n"
    "die Ausgabe nicht schreibbar, Dateien im Eingang verworfen, Topas begann während des\n"
    "Eintragens oder batch.que nicht sicher auf dem Datenträger,\n"
    "2 falscher Aufruf, 3 nichts eingetragen (Batch-Ordner fehlt, batch.que nicht lesbar\n"
    "oder gesperrt, abgebrochen, Topas arbeitet bei übernehmen);\n"
    "ohne Befehl: 3, wenn keine Anzeige für das Fenster gefunden wurde.\n";

// Parses the arguments; an empty result means success, otherwise the message for stderr.
QString parse(const QStringList &args, Options &o)
{
    // Matches exactly, case included, so "--Help" matches no spelling and falls to the
    // unknown-option branch. The spellings are read as UTF-8, so names with umlauts match the
    // arguments as Qt holds them.
    const auto is = [](const QString &a, std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (a == QString::fromUtf8(n))
                return true;
        return false;
    };
    // Set only by the first "--". A later "--" fails the !optionsEnded check and is taken as a
    // model name.
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString a = args[i];
        // After "--" every argument is a model name, even one that begins with "-".
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded) {
            // With no command before it, a name after "--" is refused. For example, "zerbalo --
            // a.mdl" reports a.mdl as an unknown command rather than queuing it.
            if (o.command.isEmpty())
                return QStringLiteral("Unbekannter Befehl: %1").arg(a);
            o.models << a;
            continue;
        }
        QString value;
        // Only arguments that begin with "--" are split at their first "=". "--tage=3" becomes a =
        // "--tage" and value = "3", but "-h=x" stays whole and is reported as an unknown option.
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const bool hasInlineValue = a.startsWith(QLatin1String("--")) && eq > 0;
        if (hasInlineValue) {
            value = a.mid(eq + 1);
            a = a.left(eq);
        }
        // An inline value is used even when empty, so "--muster=" sets an empty pattern. Otherwise
        // the next argument is taken by advancing i, which makes the loop skip it, even when it
        // begins with "-". At the end of the list the message names the option without any
        // "=value".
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
        // The three selection filters exclude one another. A second one is refused even when it
        // repeats the first, as in "--heute --heute".
        const auto setFilter = [&](Options::Filter f) -> QString {
            if (o.filter != Options::Filter::None)
                return QStringLiteral("Nur eine von --heute, --tage und --alle ist möglich.");
            o.filter = f;
            return {};
        };
        QString problem;
        // Help and version overwrite any command already read. A bare word that follows them
        // becomes a model, so "--hilfe speichern" asks for help with a model named speichern.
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
            // "nan" and "inf" read as numbers, but count no days.
            if (problem.isEmpty() && (!ok || !std::isfinite(o.days) || o.days < 0))
                problem = QStringLiteral("--tage braucht eine Zahl von Tagen, nicht \"%1\".").arg(n);
            // The filter is set only after the number passed, so a bad number is reported instead
            // of a clash with another filter.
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
        } else if (is(a, {"--rechner", "--machine"})) {
            problem = takeValue(o.machine);
            // An empty name, from "--rechner=" or an empty next argument, would mean this machine,
            // so it is refused.
            if (problem.isEmpty() && o.machine.isEmpty())
                problem = QStringLiteral("--rechner braucht den Namen eines Rechners oder \"alle\".");
        } else if (is(a, {"--probe", "--dry-run"})) {
            o.dryRun = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            problem = QStringLiteral("Unbekannte Option: %1").arg(args[i]);
        } else if (o.command.isEmpty()) {
            if (is(a, {"speichern", "save"}))
                o.command = QStringLiteral("speichern");
            else if (is(a, {"status"}))
                o.command = QStringLiteral("status");
            // cmd passes a batch file's "ü" as its console's code page reads the file's bytes:
            // Windows-1252 read as OEM 850 or 437, UTF-8 read as OEM, Windows-1252 or UTF-8.
            else if (is(a, {"übernehmen", "uebernehmen", "take", "³bernehmen", "ⁿbernehmen", "├╝bernehmen",
                            "Ã¼bernehmen", "\uFFFDbernehmen"}))
                o.command = QStringLiteral("übernehmen");
            else
                problem = QStringLiteral("Unbekannter Befehl: %1").arg(a);
        } else {
            // Model names keep their order, and duplicates are kept.
            o.models << a;
        }
        if (!problem.isEmpty())
            return problem;
    }
    // The message begins with the stored command, so "take" is reported as "übernehmen nimmt keine
    // Modelle.".
    if ((o.command == QLatin1String("status") || o.command == QStringLiteral("übernehmen")) &&
        (!o.models.isEmpty() || o.filter != Options::Filter::None))
        return o.command + QStringLiteral(" nimmt keine Modelle.");
    // speichern needs exactly one way of choosing models, by names or by a filter. Options such as
    // --probe or --batch are accepted with any command.
    if (o.command == QLatin1String("speichern")) {
        if (o.models.isEmpty() && o.filter == Options::Filter::None)
            return QStringLiteral("Keine Modelle gewählt: MODELL, --heute, --tage N oder --alle angeben.");
        if (!o.models.isEmpty() && o.filter != Options::Filter::None)
            return QStringLiteral("Modelle nach Namen oder nach --heute/--tage/--alle wählen, nicht beides.");
    }
    // An empty argument list also ends here, with an empty command.
    return {};
}


} // namespace CommandLine
