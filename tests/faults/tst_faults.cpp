/*
 * Runs the main window's save run and its settings loading against real file-system faults and
 * malformed inputs, then inspects the files on disk and the window. Each case lays out a
 * MainFixture tree, arranges its fault (a small tmpfs mount, a read-only bind mount, the immutable
 * flag, links, odd queue or settings bytes), starts the window and saves. Undo collects the
 * teardown for mounts and flags and runs it when the case's scope ends, also after a QSKIP or a
 * failed check. Cases that mount or set file flags are skipped unless the effective user is root.
 */
#include "MainFixture.h"

#include "core/FolderSettings.h"
#include "core/RenderOptions.h"
#include "folders/FolderDialog.h"
#include "files/FileSystem.h"

#include <QApplication>
#include <QDirIterator>
#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

// Real faults where the kernel lets a test make them (a file system that fills up, a read-only
// mount, an immutable file, links) and hostile inputs, each checked for the program's promises:
// no byte of the old queue lost, nothing queued that was not written whole, nothing written
// outside the batch folder, the failure said, the window still usable.
namespace
{

// Two CRLF-terminated queue lines written before each save run, or extended by it; the run's
// checks require the queue afterwards to still begin with exactly these bytes.
const QByteArray oldQueue = "c:\\topas\\batch\\alt_1.SET\r\nc:\\topas\\batch\\alt_2.SET\r\n";

// Undoes a mount or an immutable flag when the case ends, whatever happened.
struct Undo {
    // The teardown callbacks in the order they were registered. Each one captures its path by
    // value, so it does not depend on other locals of the test that may already be destroyed.
    std::vector<std::function<void()>> steps;
    ~Undo()
    {
        // Runs the steps last-registered first, so a later step that depends on an earlier one is
        // undone before it.
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            (*it)();
    }
};

// Empty when the effective user id is 0, otherwise the reason text; callers test isEmpty() and
// hand the same text to QSKIP.
QString whyNotRoot()
{
    return ::geteuid() == 0 ? QString()
                            : QStringLiteral("needs root to mount file systems and set file flags");
}

// A small tmpfs over `host`; false when the kernel refuses.
bool mountSmall(const QString &host, Undo &undo, const char *size = "size=256k")
{
    const QByteArray path = QFile::encodeName(host);
    // Mounting over the folder hides whatever it held until the unmount, so callers mount before
    // they write the files the case needs. The size option caps the tmpfs, 256 KiB by default.
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, size) != 0)
        return false;
    // The unmount is registered only after the mount succeeded. MNT_DETACH lets it go through even
    // if a file under the mount is still open.
    undo.steps.push_back([path] { ::umount2(path.constData(), MNT_DETACH); });
    return true;
}

// Fills the file system that holds `host` up to its last byte.
void fillUp(const QString &host)
{
    // A dot file in the mounted folder, so it shares that file system with the files under test.
    QFile filler(host + QStringLiteral("/.filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks until a write or a flush comes up short, which means no whole block
    // fits any more.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last partial block too.
    while (filler.write("f", 1) == 1 && filler.flush()) {
    }
    filler.close();
}

bool setImmutable(const QString &host, bool on)
{
    // Read-only access is enough for the flag ioctls, and O_NONBLOCK keeps the open from blocking
    // on special files.
    const int fd = ::open(QFile::encodeName(host).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only FS_IMMUTABLE_FL is changed. Every other inode flag read by the first ioctl is written
    // back as it was.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // The set is skipped when the get failed, and the descriptor is closed on every path after a
    // successful open.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString &host)
{
    QStringList out;
    // Hidden and System widen the listing to dot files and special entries, so anything created
    // under the folder shows up in a before/after comparison.
    QDirIterator it(host, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(host).relativeFilePath(it.next());
    // Sorted so that two listings compare equal whatever order the directory iteration returns.
    out.sort();
    return out;
}

} // namespace

// Each slot with a _data partner runs once per row of that table. The last test has no table.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    void saveRunKeepsItsPromises_data();
    void saveRunKeepsItsPromises();
    void replacedFilesSurviveAFullDisk_data();
    void replacedFilesSurviveAFullDisk();
    void hostileSettingsFiles_data();
    void hostileSettingsFiles();
    void modelNameOutsideTheEncodingIsSaid();
};

void TestFaults::saveRunKeepsItsPromises_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said"); // a part of the message line; empty: no failure expected
    // The value -1 switches the count check off, for the row where the number of set files that
    // fit depends on the room the file system leaves.
    QTest::addColumn<int>("queued");   // new queue lines expected
    // A tmpfs filled to its last byte before the run: no set file fits and none may be queued.
    QTest::newRow("full disk") << "full"
                               << "nicht geschrieben" << 0;
    QTest::newRow("disk fills during the run") << "nearly full"
                                               << "nicht geschrieben" << -1;
    QTest::newRow("read-only batch folder") << "read-only"
                                            << "nicht geschrieben" << 0;
    // The queue cannot be changed even by root. The three set files are still written, and the
    // message has to say that none of them was queued.
    QTest::newRow("immutable queue") << "immutable"
                                     << "3 Set-Datei(en) geschrieben, nicht in batch.que eingetragen" << 0;
    // The link is neither followed nor replaced: the name is taken, the set file gets the next.
    QTest::newRow("dangling link at a set file's name") << "link" << "" << 3;
    // A queue file without write permission; the message has to say it was left unchanged and
    // nothing was queued.
    QTest::newRow("read-only queue") << "read-only queue"
                                     << "batch.que ist schreibgeschützt und wurde nicht geändert" << 0;
    // Here the queue is a link to another folder's queue; the message says it is a link, and
    // nothing is queued.
    QTest::newRow("queue that is a link") << "queue link"
                                          << "batch.que ist eine Verknüpfung und wurde nicht geändert" << 0;
    QTest::newRow("folder named batch.que") << "queue folder"
                                            << "batch.que konnte nicht gespeichert werden" << 0;
    // The old queue with a line of a megabyte must survive byte for byte, and three new lines
    // still follow it, while the message line reports the size.
    QTest::newRow("queue with a line of a megabyte") << "long queue line"
                                                     << "batch.que ist zu groß für die Anzeige" << 3;
    // A queue that starts with a byte-order mark still gets all three lines with no message, and
    // the mark stays in front of the old lines.
    QTest::newRow("queue with a byte-order mark") << "bom"
                                                  << "" << 3;
    // Adds two models whose names are a reserved device name and a name with an escape byte; both
    // are skipped and the three ordinary models are queued.
    QTest::newRow("device and control names") << "names"
                                              << "2 Modell(e) übersprungen" << 3;
}

void TestFaults::saveRunKeepsItsPromises()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    QFETCH(int, queued);
    // Links and permission bits need no privilege, so only mounts and the immutable flag make a
    // case depend on root.
    const bool needsRoot = fault == QLatin1String("full") || fault == QLatin1String("nearly full") ||
                           fault == QLatin1String("read-only") || fault == QLatin1String("immutable");
    if (needsRoot && !whyNotRoot().isEmpty())
        QSKIP(qPrintable(whyNotRoot()));
    MainFixture f;
    // Three models, one expected set file each, which is where the count 3 in the table comes
    // from.
    for (const char *name : {"Stuhl_A.mdl", "Tisch1.mdl", "Lampe.mdl"})
        f.model(QLatin1String(name), 0);
    const QString batchHost = f.p.host(QStringLiteral("c/topas/batch"));
    const QString outside = f.p.host(QStringLiteral("c/elsewhere"));
    // A folder outside the batch folder, used as the target of links and to catch any write that
    // escapes the batch folder.
    f.p.mkdir(QStringLiteral("c/elsewhere"));
    Undo undo;
    QByteArray before = oldQueue;
    // The tmpfs goes on before the queue is written, so the queue lands on the small file system
    // and not on the hidden folder below it.
    if (fault == QLatin1String("full") || fault == QLatin1String("nearly full")) {
        if (!mountSmall(batchHost, undo))
            QSKIP("the kernel refuses to mount a tmpfs here");
    }
    if (fault == QLatin1String("long queue line"))
        before = oldQueue + QByteArray(1 << 20, 'x') + "\r\n";
    if (fault == QLatin1String("bom"))
        before = "\xEF\xBB\xBF" + oldQueue;
    if (fault == QLatin1String("queue folder")) {
        // A folder takes the queue's name, so no queue file is written in this case.
        f.p.mkdir(QStringLiteral("c/topas/batch/batch.que"));
    } else if (fault == QLatin1String("queue link")) {
        // The queue of another folder, reached through a link in this one.
        f.p.write(QStringLiteral("c/elsewhere/batch.que"), before);
        QVERIFY(QFile::link(outside + QStringLiteral("/batch.que"), batchHost + QStringLiteral("/batch.que")));
    } else {
        // Every other case writes the queue, possibly altered above, as a plain file.
        f.p.write(QStringLiteral("c/topas/batch/batch.que"), before);
    }
    if (fault == QLatin1String("read-only queue"))
        QVERIFY(QFile::setPermissions(batchHost + QStringLiteral("/batch.que"),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    if (fault == QLatin1String("full"))
        fillUp(batchHost);
    if (fault == QLatin1String("nearly full")) {
        // Room for about one set file.
        fillUp(batchHost);
        // Shrinks the filler by 4096 bytes. tmpfs keeps files in pages, so this gives back about
        // one page of room for the run to use.
        QFile::resize(batchHost + QStringLiteral("/.filler"),
                      QFileInfo(batchHost + QStringLiteral("/.filler")).size() - 4096);
    }
    if (fault == QLatin1String("read-only")) {
        const QByteArray path = QFile::encodeName(batchHost);
        // A bind mount of the folder onto itself. The read-only remount follows as a second call,
        // because the flag cannot take effect in the first bind.
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("the kernel refuses a bind mount here");
        // Registered before the remount, so a refused remount still detaches the bind mount when
        // the case ends.
        undo.steps.push_back([path] { ::umount2(path.constData(), MNT_DETACH); });
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            QSKIP("the kernel refuses a read-only remount here");
    }
    if (fault == QLatin1String("immutable")) {
        const QString queue = batchHost + QStringLiteral("/batch.que");
        if (!setImmutable(queue, true))
            QSKIP("the file system refuses the immutable flag");
        // Clearing the flag again lets the fixture remove the queue afterwards; an immutable file
        // cannot be deleted even by root.
        undo.steps.push_back([queue] { setImmutable(queue, false); });
    }
    // The link's target does not exist, and the name is the lowercase form of Stuhl_A.mdl's set
    // file. The check on gestohlen.set at the end proves the target was never created.
    if (fault == QLatin1String("link"))
        QVERIFY(QFile::link(outside + QStringLiteral("/gestohlen.set"),
                            batchHost + QStringLiteral("/stuhl_a.set")));
    if (fault == QLatin1String("names")) {
        f.model(QStringLiteral("con.mdl"), 0);
        f.model(QStringLiteral("a\x1b"
                               "b.mdl"),
                0);
    }
    // Listing of everything under drive c before the run, compared after it with the batch folder
    // left out of both sides.
    const QStringList outsideBefore = filesBelow(f.p.host(QStringLiteral("c")));

    MainWindow &w = f.start();
    w.show();
    f.save();

    // Not a byte of the old queue is lost.
    const QByteArray after = fault == QLatin1String("queue folder")
                                 ? QByteArray()
                                 : f.p.read(QStringLiteral("c/topas/batch/batch.que"));
    if (fault != QLatin1String("queue folder"))
        QVERIFY2(after.startsWith(before), after.left(200).constData());
    // The link itself must still be there, not replaced by a regular file.
    if (fault == QLatin1String("queue link"))
        QVERIFY(QFileInfo(batchHost + QStringLiteral("/batch.que")).isSymLink());
    // Every queued set file is there and whole.
    const QList<QByteArray> added = after.mid(before.size()).split('\n');
    int newLines = 0;
    for (QByteArray line : added) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        ++newLines;
        // Keeps the text after the last backslash and lowercases it; for example
        // c:\topas\batch\alt_1.SET gives alt_1.set, which is then read from the batch folder.
        const QString name = QString::fromLatin1(line).section(QLatin1Char('\\'), -1).toLower();
        const QByteArray set = f.p.read(QStringLiteral("c/topas/batch/") + name);
        // A whole set file has exactly 16 CRLF-terminated lines; fewer means a cut-off write.
        QCOMPARE(set.count("\r\n"), 16);
    }
    if (queued >= 0)
        QCOMPARE(newLines, queued);
    // No set file is left that is not whole.
    const QDir batchDir(batchHost);
    // Every set file left in the batch folder is checked, queued or not, so a half-written file
    // left by a full disk fails here too.
    for (const QString &set : batchDir.entryList({QStringLiteral("*.set")}, QDir::Files))
        QCOMPARE(f.p.read(QStringLiteral("c/topas/batch/") + set).count("\r\n"), 16);
    // Nothing was written outside the batch folder.
    QStringList outsideAfter = filesBelow(f.p.host(QStringLiteral("c")));
    // Entries under topas/batch/ are removed from both listings; anything else that appeared or
    // vanished under c fails the comparison.
    outsideAfter.erase(
        std::remove_if(outsideAfter.begin(), outsideAfter.end(),
                       [](const QString &p) { return p.startsWith(QLatin1String("topas/batch/")); }),
        outsideAfter.end());
    QStringList expectedOutside = outsideBefore;
    expectedOutside.erase(
        std::remove_if(expectedOutside.begin(), expectedOutside.end(),
                       [](const QString &p) { return p.startsWith(QLatin1String("topas/batch/")); }),
        expectedOutside.end());
    QCOMPARE(outsideAfter, expectedOutside);
    // The dangling link's target must not have been created by following the link.
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("/gestohlen.set")));
    // The failure is said.
    if (!said.isEmpty())
        QVERIFY2(w.status().contains(said), qPrintable(w.status()));
    else
        QCOMPARE(w.status(), QStringLiteral("c:\\topas\\pictures\\"));
    // The window is still usable.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    // The save button must still be enabled and the batch pane visible, so the window can take
    // another run.
    QVERIFY(f.ui.saveJobsButton->isEnabled());
    QVERIFY(f.ui.batchPane->isVisible());
}

// Three files that a save replaces as a whole: a set file edited in the set pane, the folder
// settings and the render options.
void TestFaults::replacedFilesSurviveAFullDisk_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("set pane saved over its file") << "set pane";
    QTest::newRow("folder settings") << "folders";
    QTest::newRow("render options") << "options";
}

void TestFaults::replacedFilesSurviveAFullDisk()
{
    QFETCH(QString, what);
    if (!whyNotRoot().isEmpty())
        QSKIP(qPrintable(whyNotRoot()));
    MainFixture f;
    const bool inBatch = what == QLatin1String("set pane");
    // The set file lives in the batch folder and the two settings files in c/prog; the tmpfs goes
    // over whichever folder holds the file under test.
    const QString folder = f.p.host(inBatch ? QStringLiteral("c/topas/batch") : QStringLiteral("c/prog"));
    const QString rel = inBatch                            ? QStringLiteral("c/topas/batch/a.set")
                        : what == QLatin1String("folders") ? QStringLiteral("c/prog/BatchOrdner_Optionen.txt")
                                                           : QStringLiteral("c/prog/batch_optionen.ini");
    // Read before the mount hides c/prog. For the two settings cases it is written back onto the
    // tmpfs, so the window still finds its folders at start.
    const QByteArray settings = f.p.read(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"));
    Undo undo;
    if (!mountSmall(folder, undo))
        QSKIP("the kernel refuses to mount a tmpfs here");
    if (!inBatch)
        f.p.write(QStringLiteral("c/prog/BatchOrdner_Optionen.txt"), settings);
    // About 2 KB of known content, so an original that was cut short or overwritten is easy to
    // detect.
    const QByteArray original = "Zeile 1\r\nZeile 2\r\n" + QByteArray(2000, 'z') + "\r\n";
    f.p.write(rel, original);
    MainWindow &w = f.start();
    w.show();
    // Filled only after the window has started, so the start-up reads work and only the save meets
    // the full disk.
    fillUp(folder);
    if (inBatch) {
        f.ui.setFilesBox->setChecked(true);
        const QRect entry = f.ui.setList->visualRect(f.ui.setList->model()->index(0, 0));
        // Clicking the first row of the set list loads a.set into the set pane; the check after it
        // shows the original was read.
        QTest::mouseClick(f.ui.setList->viewport(), Qt::LeftButton, {}, entry.center());
        QVERIFY(f.ui.setPane->text().startsWith(QStringLiteral("Zeile 1")));
        // Adds 8000 characters, far more than the few bytes left on the full tmpfs.
        f.ui.setPane->setText(f.ui.setPane->text() + QStringLiteral("neu\r\n") + QString(8000, QLatin1Char('n')));
        f.ui.saveSetButton->click();
        QCOMPARE(w.status(), QStringLiteral("Speichern fehlgeschlagen: c:\\topas\\batch\\a.set"));
    } else if (what == QLatin1String("folders")) {
        w.showFolderDialog();
        // A pictures path of more than 3000 characters, which makes the settings file too big for
        // the remaining room.
        w.folderDialog->picturesEdit->setText(QStringLiteral("c:\\topas\\") +
                                              QString(3000, QLatin1Char('p')) + QStringLiteral("\\"));
        w.folderDialog->okButton->click();
        QVERIFY(w.folderDialog->errorLabel->text().startsWith(QStringLiteral("Speichern fehlgeschlagen")));
    } else {
        // 8000 characters for the compression, so the options file no longer fits; write has to
        // report the failure.
        w.state.compression = QString(8000, QLatin1Char('c'));
        QVERIFY(!RenderOptions::write(w.state));
    }
    // Whatever the save did, the file on disk must still be the original, byte for byte.
    QCOMPARE(f.p.read(rel), original);
    // No temporary file is left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("zerbalo-")),
             QStringList());
}

void TestFaults::hostileSettingsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("batchFolder");
    QTest::addColumn<QString>("fileType");
    // The settings file's name, its bytes, a fragment of the expected message (empty: none
    // expected), and the batch folder and file type the window must end up with.
    QTest::newRow("folders with a byte-order mark") << "BatchOrdner_Optionen.txt"
                                                    << QByteArray("\xEF\xBB\xBF"
                                                                  "c:\\topas\\batch\\\r\n")
                                                    << ""
                                                    << "c:\\topas\\batch\\"
                                                    << "TGA";
    QTest::newRow("options with a byte-order mark") << "Batch_Optionen.ini"
                                                    << QByteArray("\xEF\xBB\xBF"
                                                                  "FileType TIF\r\n")
                                                    << ""
                                                    << "c:\\topas\\batch\\"
                                                    << "TIF";
    // 2 << 20 is 2097152 bytes of x in one line, followed by a valid batch line that must still be
    // used.
    QTest::newRow("folders with one very long line")
        << "BatchOrdner_Optionen.txt" << QByteArray(2 << 20, 'x') + "\r\nc:\\topas\\batch\\\r\n"
        << "BatchOrdner_Optionen.txt: 1 zu lange Zeile(n) übersprungen"
        << "c:\\topas\\batch\\"
        << "TGA";
    QTest::newRow("options with a long line before a good one")
        << "Batch_Optionen.ini" << QByteArray(5000, 'y') + "\r\nFileType TIF\r\n"
        << "Batch_Optionen.ini: 1 zu lange Zeile(n) übersprungen"
        << "c:\\topas\\batch\\"
        << "TIF";
    // 28 is the full length of the two lines, 15 and 13 bytes. Both lines are dropped, so the file
    // type stays at its default TGA.
    QTest::newRow("options with control characters")
        << "Batch_Optionen.ini" << QByteArray("FileType T\x1bIF\r\nBitDepth 8\x0b\r\n", 28)
        << "Batch_Optionen.ini: Zeilen 1, 2 mit Steuerzeichen verworfen"
        << "c:\\topas\\batch\\"
        << "TGA";
    QTest::newRow("options with bytes Windows-1252 leaves undefined")
        << "Batch_Optionen.ini" << QByteArray("FileType T\x81IF\r\nCompression \x8d\x8f\x90\x9d\r\n")
        << "Batch_Optionen.ini: Zeilen 1, 2 mit Steuerzeichen verworfen"
        << "c:\\topas\\batch\\"
        << "TGA";
    QTest::newRow("folders with control characters as the pictures line")
        << "BatchOrdner_Optionen.txt"
        << QByteArray("c:\\topas\\batch\\\r\nc:\\topas\\models\\\r\n\x01\x02\r\n")
        << "BatchOrdner_Optionen.txt: Zeile 3 mit Steuerzeichen verworfen"
        << "c:\\topas\\batch\\"
        << "TGA";
    // Built by appending, so the NUL byte is kept inside the line instead of ending the literal
    // there.
    QTest::newRow("folders with a NUL inside the batch line")
        << "BatchOrdner_Optionen.txt" << QByteArray("c:\\topas\\ba") + '\0' + "tch\\\r\nc:\\topas\\models\\\r\n"
        << "BatchOrdner_Optionen.txt: Zeile 1 mit Steuerzeichen verworfen"
        << "c:\\topas\\batch\\"
        << "TGA";
}

void TestFaults::hostileSettingsFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    QFETCH(QString, batchFolder);
    QFETCH(QString, fileType);
    MainFixture f;
    // One model, so the save writes exactly c/topas/batch/a.set.
    f.model(QStringLiteral("a.mdl"), 0);
    // The hostile file replaces the fixture's own copy in c/prog before the window reads it at
    // start.
    f.p.write(QStringLiteral("c/prog/") + file, bytes);
    MainWindow &w = f.start();
    QCOMPARE(w.state.batchFolder, batchFolder);
    QCOMPARE(w.state.fileType, fileType);
    // No row sets a usable bit depth; the control-character row's BitDepth 8 line is dropped along
    // with its file type line.
    QCOMPARE(w.state.bitDepth, QStringLiteral("32 - bits(RGBA)"));
    if (!said.isEmpty())
        QVERIFY2(w.status().contains(said), qPrintable(w.status()));
    f.save();
    const QByteArray set = f.p.read(QStringLiteral("c/topas/batch/a.set"));
    // The effective file type must reach the set file as a line of its own.
    QVERIFY(set.contains(QByteArray("\r\nFileType " + fileType.toLatin1() + "\r\n")));
    QVERIFY(!set.contains("\xEF\xBB\xBF"));
    for (char c : set) {
        // Only CR, LF and bytes from 0x20 up may appear, so no control character from the input
        // gets through into the set file.
        QVERIFY(c == '\r' || c == '\n' || uchar(c) >= 0x20);
        // Bytes Windows-1252 leaves undefined.
        QVERIFY(!QByteArray("\x81\x8d\x8f\x90\x9d").contains(c));
    }
    // The pictures folder is one the file names, or the default: never a refused line.
    QVERIFY(set.contains("PictureName c:\\topas\\pictures\\a"));
}

void TestFaults::modelNameOutsideTheEncodingIsSaid()
{
    MainFixture f;
    // An ordinary model whose date can be read, the only one expected to be picked automatically.
    f.model(QStringLiteral("gut.mdl"), 0);
    // Latin-1 bytes in a UTF-8 file system: the name cannot be turned back into these bytes.
    const QByteArray raw = QFile::encodeName(f.p.host(QStringLiteral("c/topas/models/"))) + "B\xfcro.mdl";
    // The file is made through the raw bytes, because no QString spelling of the name reproduces
    // them.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    MainWindow &w = f.start();
    // Both files are listed, even though only one name can be read back.
    QCOMPARE(f.ui.modelList->listCount(), 2);
    QCOMPARE(f.selectedModels(), QStringList{"gut.mdl"});
    // The text is compared only up to the B; the rest of the name cannot be spelled.
    QVERIFY2(w.status().contains(QStringLiteral("1 Modell(e) ohne lesbares Datum, nicht ausgewählt: B")),
             qPrintable(w.status()));
    // Chosen by hand, it is not written, and the message line names it among the skipped.
    w.selectAllModels();
    // Saves with both models selected by hand; only gut.set may come out of it.
    f.save();
    QVERIFY(f.p.exists(QStringLiteral("c/topas/batch/gut.set")));
    QCOMPARE(QDir(f.p.host(QStringLiteral("c/topas/batch"))).entryList({QStringLiteral("*.set")}).size(), 1);
    // The skipped name is checked by its two readable parts around the byte that has no spelling.
    QVERIFY2(w.status().contains(QStringLiteral("übersprungen (Dateiname ungeeignet): B")) && w.status().contains(QStringLiteral("ro.mdl")),
             qPrintable(w.status()));
}

// QTEST_MAIN creates a QApplication, which the widgets of MainFixture need.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
