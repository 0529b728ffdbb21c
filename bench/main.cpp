// Times the program's operations on large folders against what the disk itself costs.
// Runs each folder size in a child process of its own, so that peak memory is per size.
//   zerbalo_bench [SIZE...]        (default 1000 10000 100000)

#include "core/AppInfo.h"
#include "details/DetailsWindow.h"
#include "mainwindow/MainWindow.h"
#include "platform/Clock.h"
#include "platform/DriveMap.h"
#include "platform/EventInputProbe.h"
#include "platform/FileListBox.h"
#include "platform/InputProbe.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

double ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// The best of a few runs, for the cheap raw measurements.
double bestOf(int runs, const std::function<void()> &f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, ms(f));
    return best;
}

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

void writeFile(const std::string &path, const std::string &text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, text.data(), text.size()) < 0)
            std::perror("write");
        ::close(fd);
    }
}

long rawDirRead(const std::string &dir)
{
    long n = 0;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (::readdir(d))
            ++n;
        ::closedir(d);
    }
    return n;
}

long rawStatLoop(const std::string &dir)
{
    long n = 0;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) {
            struct stat st;
            if (::stat((dir + "/" + e->d_name).c_str(), &st) == 0)
                n += st.st_size > 0;
        }
        ::closedir(d);
    }
    return n;
}

class Silent : public Prompter
{
public:
    void inform(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, Icon, bool) override { return Ok; }
};

class NoSettings : public SettingsStore
{
public:
    QString get(const QString &, const QString &, const QString &, const QString &) const override
    {
        return QStringLiteral("1");
    }
    void save(const QString &, const QString &, const QString &, const QString &) override {}
};

struct Row {
    const char *name;
    double app;
    double raw;
};

void report(int n, const std::vector<Row> &rows, long startPeak, long endPeak)
{
    std::printf("\nN = %d\n", n);
    std::printf("%-34s %10s %10s %7s\n", "operation", "ms", "raw ms", "ratio");
    for (const Row &r : rows)
        std::printf("%-34s %10.1f %10.1f %7.2f\n", r.name, r.app, r.raw, r.raw > 0 ? r.app / r.raw : 0.0);
    std::printf("peak memory after start-up: %ld MB, at the end: %ld MB\n", startPeak, endPeak);
    std::fflush(stdout);
}

int runSize(int argc, char **argv, int n)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Silent silent;
    Prompter::setInstance(&silent);
    NoSettings settings;
    SettingsStore::setInstance(&settings);

    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir(root).mkpath(QStringLiteral("dosdevices"));
    QDir(root).mkpath(QStringLiteral("drive_c/prog"));
    QFile::link(QStringLiteral("../drive_c"), root + QStringLiteral("/dosdevices/c:"));
    const std::string topas = QString(root + QStringLiteral("/drive_c/topas")).toStdString();
    for (const char *d : {"models", "batch", "pictures", "rawbatch", "rawbatch2", "clibatch", "rawbatch3"})
        QDir().mkpath(QString::fromStdString(topas + "/" + d));
    const std::string setText(420, 'x');
    for (int i = 0; i < n; ++i) {
        const std::string stem = "model_" + std::to_string(i);
        writeFile(topas + "/models/" + stem + ".mdl", "#model\r\n");
        writeFile(topas + "/pictures/" + stem + ".tga", "tga");
        writeFile(topas + "/batch/" + stem + ".set", setText);
        // The raw writes go into a folder just as full as the batch folder.
        writeFile(topas + "/rawbatch/" + stem + ".set", setText);
        writeFile(topas + "/rawbatch2/" + stem + ".set", setText);
        writeFile(topas + "/clibatch/" + stem + ".set", setText);
        writeFile(topas + "/rawbatch3/" + stem + ".set", setText);
    }
    writeFile(topas + "/batch/batch.que", "");
    writeFile(QString(root + QStringLiteral("/drive_c/prog/BatchOrdner_Optionen.txt")).toStdString(),
              "c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n");
    DriveMap::setPrefix(root);
    AppInfo::setProgramFolder(QStringLiteral("c:\\prog"));

    const std::string models = topas + "/models";
    const std::string batch = topas + "/batch";
    ::sync(); // the set-up's files written back before anything is timed
    rawStatLoop(models); // warm the caches for both sides alike
    const double rawRead = bestOf(3, [&] { rawDirRead(models); });
    const double rawStat = bestOf(3, [&] { rawStatLoop(models); });
    const double rawBatchRead = bestOf(3, [&] { rawDirRead(batch); });
    // The raw writes, timed once before and once right after the program's run, since the
    // disk's speed drifts with what it still has to write back.
    const auto rawWritesInto = [&](const char *folder) {
        ::sync();
        return ms([&] {
            for (int i = 0; i < n; ++i)
                writeFile(topas + "/" + folder + "/model_" + std::to_string(i) + "[2026-12-13 12.00.00].set",
                          setText);
        });
    };
    const double rawWritesBefore = rawWritesInto("rawbatch");

    EventInputProbe probe;
    InputProbe::setInstance(&probe);
    std::vector<Row> rows;
    MainWindow *w = nullptr;
    ::sync();
    const double startUp = ms([&] {
        w = new MainWindow;
        w->show();
        QCoreApplication::processEvents();
    });
    const long startPeak = peakMb();
    rows.push_back({"start-up to shown window", startUp, rawRead + rawStat});

    w->todayBox->setChecked(false);
    rows.push_back({"Heute", ms([&] { w->todayBox->setChecked(true); }), rawStat});
    rows.push_back({"Tage zurueck", ms([&] { w->daysBackBox->setChecked(true); }), rawStat});
    w->clearModelSelection();
    rows.push_back({"select all", ms([&] { w->selectAllModels(); }), rawStat});
    // The poll's cost: a loop asks once per entry (reading the clock); the probe looks at the
    // window system at most every 40 ms. One look costs what a probe that looks every time
    // spends per question.
    const double questions = ms([&] {
        for (int i = 0; i < n; ++i)
            probe.inputPending();
        probe.loopEnded();
    });
    constexpr int looks = 200;
    double perLook = 0;
    {
        EventInputProbe eager(0);
        w->previewButton->setText(QStringLiteral("1 %"));
        perLook = ms([&] {
            for (int i = 0; i < looks; ++i) {
                w->previewButton->setText(QStringLiteral("%1 %").arg(i % 100)); // something to repaint
                eager.inputPending();
            }
            eager.loopEnded();
        }) / looks;
        w->previewButton->setText(QStringLiteral("Vorschau"));
    }
    rows.push_back({"details list: fill", ms([&] { w->detailsButton->click(); QCoreApplication::processEvents(); }),
                    rawStat});
    rows.push_back({"details list: sort by Groesse", ms([&] { w->detailsWindow->sortByColumn(2); }), rawStat});
    rows.push_back({"details list: fill + sort", rows[rows.size() - 2].app + rows.back().app, rawStat});
    rows.push_back({"pattern change", ms([&] { w->criterionEdit->setText(QStringLiteral("model")); }), rawRead});
    rows.push_back({"set list of the batch folder", ms([&] { w->setFilesBox->setChecked(true); }), rawBatchRead});
    w->todayBox->setChecked(false);
    w->criterionEdit->setText(QString());
    w->selectAllModels();
    ::sync();
    const double saveRun = ms([&] { w->saveJobsButton->click(); });
    const double rawWrites = (rawWritesBefore + rawWritesInto("rawbatch2")) / 2;
    rows.push_back({"save run, every model selected", saveRun, rawWrites});
    // The command line, process start-up included, into an equally full batch folder.
    const QString exe = root + QStringLiteral("/drive_c/prog/zerbalo");
    QFile::copy(QStringLiteral(ZERBALO_EXE), exe);
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), root);
    env.remove(QStringLiteral("DISPLAY"));
    cli.setProcessEnvironment(env);
    cli.setStandardOutputFile(QProcess::nullDevice());
    ::sync();
    const double cliRun = ms([&] {
        cli.start(exe, {QStringLiteral("speichern"), QStringLiteral("--alle"), QStringLiteral("--batch"),
                        QStringLiteral("c:\\topas\\clibatch\\")});
        cli.waitForFinished(-1);
    });
    rows.push_back({"zerbalo speichern --alle", cliRun, rawWritesInto("rawbatch3")});
    report(n, rows, startPeak, peakMb());
    std::printf("pending-input poll: %d questions %.2f ms; one look at the window system %.3f ms, "
                "at most one per 40 ms: %.1f %% of a long loop\n",
                n, questions, perLook, 100.0 * perLook / 40.0);
    delete w;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--size")
        return runSize(argc, argv, std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    QStringList sizes = app.arguments().mid(1);
    if (sizes.isEmpty())
        sizes = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("100000")};
    for (const QString &n : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--size"), n});
        child.waitForFinished(-1);
    }
    return 0;
}
