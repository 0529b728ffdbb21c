// Times what a user waits for, against what the disk itself costs, on folders of many models.
//   zerbalo_bench [SIZE...]        (default 10000 100000)
//
// For each size, and first for empty folders (the baselines), the benchmark builds a Wine-style
// prefix and starts one window process on it: the program's main window in a process of its
// own, driven by real key and mouse events. Start-up is timed from the exec to the window shown
// and idle; every operation from the click or key to the window idle again (and, for the save
// run, batch.que complete). Each window figure is paired with the raw cost measured right
// before it, in plain C++ on the same folders; cheap operations are repeated and the medians
// reported.

#include "core/AppInfo.h"
#include "details/DetailsWindow.h"
#include "mainwindow/MainWindow.h"
#include "files/DriveMap.h"
#include "widgets/FileListBox.h"
#include "core/Heap.h"
#include "seams/Prompter.h"
#include "core/QtTranslations.h"
#include "seams/SettingsStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QProcess>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

double ms(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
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

// ---- the raw costs, in plain C++ ----

long rawReadAndStat(const std::string &dir)
{
    long n = 0;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) {
            struct stat st;
            if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0)
                n += st.st_size > 0;
        }
        ::closedir(d);
    }
    return n;
}

const std::string setText(420, 'x');

// The set files reach the disk in one sync of their file system, as the program does.
void syncFolder(const std::string &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double rawWrites(const std::string &dir, int n, int round)
{
    ::sync();
    return ms([&] {
        for (int i = 0; i < n; ++i)
            writeFile(dir + "/model_" + std::to_string(i) + "[" + std::to_string(round) + "].set", setText);
        // As the program does before it queues them: the set files reach the disk.
        syncFolder(dir);
    });
}

// The whole save job as a plain program would do it: read the models folder, look for the
// picture and the set file of each model, write each set file and append the queue in one
// replace.
double rawWholeJob(const std::string &topas, const std::string &jobFolder)
{
    ::sync();
    return ms([&] {
        std::string queue;
        DIR *d = ::opendir((topas + "/models").c_str());
        if (!d)
            return;
        const std::string job = topas + "/" + jobFolder + "/";
        while (dirent *e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".mdl") != 0)
                continue;
            std::string stem = name.substr(0, name.size() - 4);
            std::transform(stem.begin(), stem.end(), stem.begin(), ::tolower);
            struct stat st;
            const bool picture = ::stat((topas + "/pictures/" + stem + ".tga").c_str(), &st) == 0;
            const bool set = ::stat((job + stem + ".set").c_str(), &st) == 0;
            const std::string setStem = set ? stem + "[2026-12-13 12.00.00]" : stem;
            std::string text = "#CrystalGraphics Batch File\r\n#Program Version 5.1\r\n#Zerbalo So 13-12-2026 "
                               "12:00:00Uhr\r\n\r\nModelSetupFile c:\\topas\\batch\\" +
                               setStem + ".set\r\n\r\n#Associated Files\r\nModelName c:\\topas\\models\\" + stem +
                               ".mdl\r\n\r\n#High-Res Options\r\nPictureName c:\\topas\\pictures\\" +
                               (picture ? stem + "[2026-12-13 12.00.00]" : stem) +
                               ".TGA\r\nFileType TGA\r\nAspectRatio 1.0\r\nResolution 1024x768\r\nBitDepth 24\r\n"
                               "Compression 0\r\n";
            writeFile(job + setStem + ".set", text);
            queue += "c:\\topas\\batch\\" + setStem + ".SET\r\n";
        }
        ::closedir(d);
        const std::string que = job + "batch.que";
        syncFolder(job);
        writeFile(que + ".tmp", queue);
        const int fd = ::open((que + ".tmp").c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        ::rename((que + ".tmp").c_str(), que.c_str());
    });
}

// ---- the window process ----

class Silent : public Prompter
{
public:
    void inform(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, Icon, bool) override { return Ok; }
    int choose(const QString &, const QString &, Icon, const QStringList &, int defaultButton) override
    {
        return defaultButton;
    }
};

class FixedSettings : public SettingsStore
{
public:
    // Every switch shown; nothing else set.
    QString get(const QString &, const QString &, const QString &key, const QString &fallback) const override
    {
        return key == QLatin1String("Schalter") ? QStringLiteral("1") : fallback;
    }
    void save(const QString &, const QString &, const QString &, const QString &) override {}
};

// Runs the event loop until nothing is left to do: the window is idle again.
void untilIdle()
{
    QEventLoop loop;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                     &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, &loop, [] {});
    loop.exec();
}

// Counts the paints a widget gets, for waiting until what a user looks at has been painted.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QObject *parent = nullptr) : QObject(parent) {}
    int paints = 0;
    int awaited = 0;
    QEventLoop *waiting = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && ++paints >= awaited && waiting)
            QTimer::singleShot(0, waiting, &QEventLoop::quit);
        return false;
    }
};

// Until `widget` has been painted at least `paints` times since `count` was installed, then idle.
// Waits in the event loop, as the window does for its user: a loop that polls would take a core
// from the work it waits for.
void untilPainted(PaintCount &count, int paints)
{
    if (count.paints < paints) {
        QEventLoop loop;
        count.awaited = paints;
        count.waiting = &loop;
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        count.waiting = nullptr;
    }
    untilIdle();
}

void clickCenter(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

int windowProcess(int argc, char **argv, const QString &prefix)
{
    // Set up as the program's main() sets itself up.
    Heap::returnLargeBlocks();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    installQtTranslations(QLocale());
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
    Silent silent;
    Prompter::setInstance(&silent);
    FixedSettings settings;
    SettingsStore::setInstance(&settings);
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    AppInfo::setProgramFolder(QStringLiteral("c:\\prog"));

    const std::string modelsFolder = QFile::encodeName(prefix).toStdString() + "/drive_c/topas/models";
    MainWindow w;
    // The controls, by the names a user's script would use.
    auto *todayBox = w.findChild<QCheckBox *>(QStringLiteral("Check3"));
    auto *detailsButton = w.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *saveJobsButton = w.findChild<QPushButton *>(QStringLiteral("Command5"));
    w.show();
    w.activateWindow();
    // Shortcuts reach only the active window.
    if (!QTest::qWaitForWindowActive(&w, 60000))
        return 1;
    untilIdle();
    std::cout << "shown" << std::endl;

    std::string command;
    while (std::getline(std::cin, command)) {
        double t = 0, extra = 0;
        if (command == "heute") {
            if (todayBox->isChecked())
                clickCenter(todayBox); // off again, untimed
            untilIdle();
            t = ms([&] {
                clickCenter(todayBox);
                untilIdle();
            });
        } else if (command == "details") {
            // A new window each time: it fills its list when it is made.
            delete w.detailsWindow;
            untilIdle();
            // As a user waits: from the click to the list painted in its window and the window
            // idle; the details window is made by the click, so its view is watched from the
            // moment it exists.
            PaintCount painted;
            t = ms([&] {
                clickCenter(detailsButton);
                w.detailsWindow->detailsView->viewport()->installEventFilter(&painted);
                untilPainted(painted, 1);
            });
            QHeaderView *header = w.detailsWindow->detailsView->header();
            const int x = header->sectionViewportPosition(header->logicalIndex(2)) + 5;
            const int before = painted.paints;
            extra = ms([&] {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
                untilPainted(painted, before + 1);
            });
        } else if (command == "anchor") {
            // The fair anchor for the details list: a minimal Qt program's window, a QTreeView
            // over a model filled from the same read and stat of the models folder, timed the
            // same way (to its list painted, then a click on the size header to painted).
            const std::string models = modelsFolder;
            std::unique_ptr<QTreeView> view;
            PaintCount painted;
            t = ms([&] {
                auto *model = new QStandardItemModel(0, 3);
                model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Größe"),
                                                  QStringLiteral("geändert")});
                if (DIR *d = ::opendir(models.c_str())) {
                    while (dirent *e = ::readdir(d)) {
                        struct stat st;
                        if (e->d_name[0] == '.' || ::fstatat(::dirfd(d), e->d_name, &st, 0) != 0)
                            continue;
                        auto *size = new QStandardItem;
                        size->setData(qlonglong(st.st_size), Qt::DisplayRole);
                        auto *changed = new QStandardItem;
                        changed->setData(QDateTime::fromSecsSinceEpoch(st.st_mtime), Qt::DisplayRole);
                        model->appendRow({new QStandardItem(QString::fromLocal8Bit(e->d_name)), size, changed});
                    }
                    ::closedir(d);
                }
                view = std::make_unique<QTreeView>();
                view->setRootIsDecorated(false);
                view->setModel(model);
                model->setParent(view.get());
                view->setSortingEnabled(true);
                view->resize(w.size());
                view->show();
                view->viewport()->installEventFilter(&painted);
                untilPainted(painted, 1);
            });
            QHeaderView *header = view->header();
            const int x = header->sectionViewportPosition(1) + 5;
            const int before = painted.paints;
            extra = ms([&] {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
                untilPainted(painted, before + 1);
            });
        } else if (command == "save") {
            if (w.detailsWindow)
                w.detailsWindow->close();
            w.activateWindow();
            if (!QTest::qWaitForWindowActive(&w))
                return 1;
            w.selectAllModels();
            untilIdle();
            // Alt+S presses the button for 100 ms before it clicks, as every shortcut does;
            // that animation is timed apart.
            QElapsedTimer clock;
            double released = -1;
            QObject::connect(saveJobsButton, &QPushButton::released, &w,
                             [&] { released = double(clock.nsecsElapsed()) / 1e6; });
            // The run works on another thread: it has ended when the window shows its result.
            // Waited for in the event loop, not by polling it, which would take a core from the
            // run's writers.
            QEventLoop loop;
            QObject::connect(&w, &MainWindow::saveEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
            QTimer::singleShot(600000, &loop, &QEventLoop::quit);
            clock.start();
            QTest::keyClick(w.windowHandle(), Qt::Key_S, Qt::AltModifier);
            loop.exec();
            untilIdle();
            t = double(clock.nsecsElapsed()) / 1e6;
            extra = released;
        } else if (command == "memory") {
            t = double(peakMb());
        } else {
            break;
        }
        std::cout << t << ' ' << extra << std::endl;
    }
    return 0;
}

// ---- the driver ----

// The command line is run this many times, each time into a folder of its own that is as full
// as the batch folder, and so are the raw writes beside it: a folder a run has written into (or
// had files removed from) is not the same folder for the next.
constexpr int cliRuns = 3;
std::string cliFolder(int run)
{
    return "clibatch" + std::to_string(run);
}
std::string rawCliFolder(int run)
{
    return "rawcli" + std::to_string(run);
}

struct Fixture {
    QTemporaryDir dir;
    std::string topas;
    int n = 0;
};

void build(Fixture &f, int n)
{
    f.n = n;
    const QString root = f.dir.path();
    QDir(root).mkpath(QStringLiteral("dosdevices"));
    QDir(root).mkpath(QStringLiteral("drive_c/prog"));
    QFile::link(QStringLiteral("../drive_c"), root + QStringLiteral("/dosdevices/c:"));
    f.topas = QString(root + QStringLiteral("/drive_c/topas")).toStdString();
    // Every folder that is written into is as full as the batch folder.
    std::vector<std::string> written = {"batch", "rawbatch", "rawjob"};
    for (int i = 0; i < cliRuns; ++i) {
        written.push_back(cliFolder(i));
        written.push_back(rawCliFolder(i));
    }
    for (const std::string &d : written)
        QDir().mkpath(QString::fromStdString(f.topas + "/" + d));
    for (const char *d : {"models", "pictures"})
        QDir().mkpath(QString::fromStdString(f.topas + "/" + d));
    for (int i = 0; i < n; ++i) {
        const std::string stem = "model_" + std::to_string(i);
        writeFile(f.topas + "/models/" + stem + ".mdl", "#model\r\n");
        writeFile(f.topas + "/pictures/" + stem + ".tga", "tga");
        for (const std::string &d : written)
            writeFile(f.topas + "/" + d + "/" + stem + ".set", setText);
    }
    writeFile(QString(root + QStringLiteral("/drive_c/prog/BatchOrdner_Optionen.txt")).toStdString(),
              "c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\nc:\\topas\\pictures\\\r\n");
    ::sync();
    rawReadAndStat(f.topas + "/models"); // the caches warm for both sides alike
}

class Window
{
public:
    explicit Window(const Fixture &f, const QString &exe = QCoreApplication::applicationFilePath())
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        QElapsedTimer t;
        t.start();
        m_process.start(exe, {QStringLiteral("--window"), f.dir.path()});
        line();
        startUp = double(t.nsecsElapsed()) / 1e6;
    }
    ~Window()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }
    std::pair<double, double> run(const char *command)
    {
        m_process.write(QByteArray(command) + '\n');
        const QList<QByteArray> parts = line().split(' ');
        return {parts.value(0).toDouble(), parts.value(1).toDouble()};
    }
    double startUp = 0;

private:
    QByteArray line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(-1))
                return {};
        return m_process.readLine().trimmed();
    }
    QProcess m_process;
};

struct Figures {
    double startUp = 0, startUpRaw = 0;
    double heute = 0, heuteRaw = 0;
    double details = 0, detailsRaw = 0, anchor = 0;
    double save = 0, saveAnimation = 0, saveRawWrites = 0, saveRawJob = 0;
    double cli = 0, cliRaw = 0;
    double memory = 0;
};

// The build whose window and command line are timed: this one, or another build's benchmark
// (an older commit's, built the same way) and its program beside it.
struct Build {
    QString bench = QCoreApplication::applicationFilePath();
    QString program = QStringLiteral(ZERBALO_EXE);
    bool hasAnchor = true; // older benchmarks know no minimal window
};

Figures measure(int n, const Build &b = {})
{
    Fixture f;
    build(f, n);
    Figures r;
    const std::string models = f.topas + "/models";
    constexpr int reps = 5;
    {
        std::vector<double> app, raw;
        for (int i = 0; i < 3; ++i) {
            raw.push_back(ms([&] { rawReadAndStat(models); }));
            Window w(f, b.bench);
            app.push_back(w.startUp);
        }
        r.startUp = median(app);
        r.startUpRaw = median(raw);
    }
    Window w(f, b.bench);
    std::vector<double> heute, details, anchor, raw;
    if (b.hasAnchor) {
        // In a window process of its own: the minimal list's memory is no part of the program's.
        Window other(f, b.bench);
        for (int i = 0; i < reps; ++i) {
            const auto a = other.run("anchor");
            anchor.push_back(a.first + a.second);
        }
    }
    for (int i = 0; i < reps; ++i) {
        raw.push_back(ms([&] { rawReadAndStat(models); }));
        heute.push_back(w.run("heute").first);
        raw.push_back(ms([&] { rawReadAndStat(models); }));
        const auto d = w.run("details");
        details.push_back(d.first + d.second);
    }
    r.anchor = median(anchor);
    r.heute = median(heute);
    r.details = median(details);
    r.heuteRaw = r.detailsRaw = median(raw);

    // The save run once per process: it changes the folders. The raw writes are timed right
    // before and right after it, since the disk's speed drifts with what it has to write back.
    const double writesBefore = rawWrites(f.topas + "/rawbatch", n, 1);
    ::sync();
    const auto save = w.run("save");
    r.save = save.first;
    r.saveAnimation = save.second;
    r.saveRawWrites = (writesBefore + rawWrites(f.topas + "/rawbatch", n, 2)) / 2;
    r.saveRawJob = rawWholeJob(f.topas, "rawjob");
    r.memory = w.run("memory").first;

    // The command line into an equally full folder, process start-up included; each run
    // paired with the raw writes right before it.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WINEPREFIX"), f.dir.path());
    env.remove(QStringLiteral("DISPLAY"));
    cli.setProcessEnvironment(env);
    cli.setStandardOutputFile(QProcess::nullDevice());
    const QString exe = f.dir.path() + QStringLiteral("/drive_c/prog/zerbalo");
    QFile::copy(b.program, exe);
    std::vector<double> cliTimes, cliRaw;
    for (int i = 0; i < cliRuns; ++i) {
        cliRaw.push_back(rawWrites(f.topas + "/" + rawCliFolder(i), n, 1));
        ::sync();
        const QString batch = QStringLiteral("c:\\topas\\%1\\").arg(QString::fromStdString(cliFolder(i)));
        cliTimes.push_back(ms([&] {
            cli.start(exe, {QStringLiteral("speichern"), QStringLiteral("--alle"), QStringLiteral("--batch"),
                            batch});
            cli.waitForFinished(-1);
        }));
    }
    r.cli = median(cliTimes);
    r.cliRaw = median(cliRaw);
    return r;
}

void row(const char *name, double app, double raw, double base, double target, const char *targetText)
{
    const double ratio = raw > 0 ? (app - base) / raw : 0;
    std::printf("%-44s %9.1f %9.1f %9.1f %7.2f  %-24s %s\n", name, app, raw, base, ratio, targetText,
                target <= 0 ? "" : ratio <= target ? "met" : "NOT MET");
}

// Start-up of this build and of another build's benchmark (an older commit), taken in turns on
// one fixture: run one after the other, the second gains or loses by what the first left in the
// caches, and the difference drowns in that.
int compareStartUp(const QString &other, int n)
{
    Fixture f;
    build(f, n);
    std::vector<double> mine, theirs;
    // Who goes first changes each round: the window right after another one finds less in the
    // caches to its advantage.
    for (int i = 0; i < 12; ++i) {
        if (i % 2)
            theirs.push_back(Window(f, other).startUp);
        mine.push_back(Window(f).startUp);
        if (i % 2 == 0)
            theirs.push_back(Window(f, other).startUp);
    }
    std::printf("N = %d, start-up in turns, 12 each (median, min, max ms)\n", n);
    for (auto *v : {&mine, &theirs})
        std::printf("%-12s %7.1f %7.1f %7.1f\n", v == &mine ? "this build" : "other build", median(*v),
                    *std::min_element(v->begin(), v->end()), *std::max_element(v->begin(), v->end()));
    return 0;
}

double loadAverage()
{
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

// This build and another one in interleaved pairs on fresh fixtures of one size, the one going
// first changing every pair: the machine's drift (caches, the disk's write-back, other load)
// falls on both alike. Per row the medians of both and the median of the per-pair ratios.
int compareBuilds(const QString &otherBench, const QStringList &sizes)
{
    Build other;
    other.bench = otherBench;
    other.program = QFileInfo(otherBench).absolutePath() + QStringLiteral("/../src/zerbalo");
    other.hasAnchor = false;
    for (const QString &size : sizes) {
        const int n = size.toInt();
        // A pair at 100 000 takes minutes (and the fixture gigabytes): fewer of them there.
        const int pairs = n > 10000 ? 3 : 5;
        std::vector<Figures> mine, theirs;
        std::vector<double> loads;
        for (int i = 0; i < pairs; ++i) {
            loads.push_back(loadAverage());
            if (i % 2)
                theirs.push_back(measure(n, other));
            mine.push_back(measure(n));
            if (i % 2 == 0)
                theirs.push_back(measure(n, other));
        }
        loads.push_back(loadAverage());
        std::printf("\nN = %d, %d interleaved pairs, load average %.2f to %.2f\n", n, pairs,
                    *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
        std::printf("%-46s %10s %10s %12s\n", "operation (median ms)", "this", "other", "this/other");
        const auto line = [&](const char *name, double Figures::*field, double Figures::*minus = nullptr) {
            std::vector<double> a, b, ratio;
            for (int i = 0; i < pairs; ++i) {
                const double x = mine[size_t(i)].*field - (minus ? mine[size_t(i)].*minus : 0);
                const double y = theirs[size_t(i)].*field - (minus ? theirs[size_t(i)].*minus : 0);
                a.push_back(x);
                b.push_back(y);
                if (y > 0)
                    ratio.push_back(x / y);
            }
            std::printf("%-46s %10.1f %10.1f %12.2f\n", name, median(a), median(b), median(ratio));
        };
        line("start-up, exec to window shown", &Figures::startUp);
        line("Heute, click to idle", &Figures::heute);
        line("details fill + sort, clicks to painted", &Figures::details);
        line("  read+stat beside it", &Figures::detailsRaw);
        std::printf("%-46s %10.1f\n", "  minimal QTreeView window (this run only)", [&] {
            std::vector<double> a;
            for (const Figures &f : mine)
                a.push_back(f.anchor);
            return median(a);
        }());
        line("save run, key to queue (no animation)", &Figures::save, &Figures::saveAnimation);
        line("  raw writes + sync beside it", &Figures::saveRawWrites);
        line("  raw whole job beside it", &Figures::saveRawJob);
        line("zerbalo speichern --alle", &Figures::cli);
        line("  raw writes + sync beside it", &Figures::cliRaw);
        line("peak memory after the save run (MB)", &Figures::memory);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--window") {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return windowProcess(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QStringList sizes = app.arguments().mid(1);
    if (sizes.size() == 3 && sizes[0] == QStringLiteral("--against-start"))
        return compareStartUp(sizes[1], sizes[2].toInt());
    if (sizes.size() >= 3 && sizes[0] == QStringLiteral("--against"))
        return compareBuilds(sizes[1], sizes.mid(2));
    if (sizes.isEmpty())
        sizes = {QStringLiteral("10000"), QStringLiteral("100000")};
    const Figures empty = measure(0);
    std::printf("Empty folders (the baselines, ms): start-up %.1f, Heute %.1f, details fill + sort %.1f, "
                "save run %.1f (animation %.1f), command line %.1f\n",
                empty.startUp, empty.heute, empty.details, empty.save - empty.saveAnimation, empty.saveAnimation,
                empty.cli);
    for (const QString &size : sizes) {
        const int n = size.toInt();
        const Figures f = measure(n);
        std::printf("\nN = %d (medians; ratio = (ms - baseline) / raw ms)\n", n);
        std::printf("%-44s %9s %9s %9s %7s  %s\n", "operation", "ms", "raw ms", "baseline", "ratio", "target");
        row("start-up, exec to window shown / read+stat", f.startUp, f.startUpRaw, empty.startUp, 2.5, "<= 2.5 x + baseline");
        row("Heute, click to idle / read+stat", f.heute, f.heuteRaw, 0, 2.0, "<= 2 x");
        row("details fill + sort, clicks to painted / r+s", f.details, f.detailsRaw, 0, 2.0, "<= 2 x");
        row("details fill + sort / minimal QTreeView window", f.details, f.anchor, 0, n <= 10000 ? 1.3 : 0,
            n <= 10000 ? "<= 1.3 x" : "");
        row("save run, key to queue (no animation) / writes", f.save - f.saveAnimation, f.saveRawWrites, 0,
            n <= 10000 ? 1.5 : 0, n <= 10000 ? "<= 1.5 x" : "");
        row("save run, key to queue (no animation) / job", f.save - f.saveAnimation, f.saveRawJob, 0,
            n >= 100000 ? 1.2 : 0, n >= 100000 ? "<= 1.2 x" : "");
        row("zerbalo speichern --alle / raw writes", f.cli, f.cliRaw, 0, 1.5, "<= 1.5 x");
        std::printf("%-44s %9.0f MB %s\n", "peak memory after the save run", f.memory,
                    n >= 100000 ? (f.memory <= 120 ? "<= 120 MB met" : "<= 120 MB NOT MET") : "");
        std::fflush(stdout);
    }
    return 0;
}
