#include "widgets/InputGate.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// The gate sees keys as a real X server sends them: with time stamps, a held key as pairs of
// release and press of one stamp that Qt cannot always mark as repeats, and every key offered as
// ShortcutOverride first, going up from the focused control to its parents while ignored.
class TestInputGate : public QObject
{
    Q_OBJECT
private slots:
    void escapeInADialogClosesIt();
    void heldEscapeClosesOnlyTheWindowOfItsPress_data();
    void heldEscapeClosesOnlyTheWindowOfItsPress();
    void runStopsAtTheFirstNewPressAndUsesItUp();
    void keysHeldWhenARunEndsStayUsedUntilLetGo();
    void clickDuringARunStopsItAndIsUsedUp();
};

namespace
{

// A window that counts the keys and clicks that reach its control.
struct Window {
    QWidget top;
    QLineEdit *edit = new QLineEdit(&top);
    int closed = 0;
    QList<QEvent::Type> reached;

    explicit Window(bool closesOnEscape)
    {
        (new QVBoxLayout(&top))->addWidget(edit);
        if (closesOnEscape)
            InputGate::instance().closeOnEscape(&top, [this] { ++closed; });
        top.show();
        edit->installEventFilter(&counter);
        counter.window = this;
    }
    struct Counter : QObject {
        Window *window = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            const QEvent::Type t = e->type();
            if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress ||
                t == QEvent::MouseButtonRelease)
                window->reached << t;
            return false;
        }
    } counter;
};

// Sends one key event to a control as the window system delivers it; Qt offers a press as
// ShortcutOverride first, as it does for the window system's.
void key(QWidget *to, QEvent::Type type, int code, quint64 at, bool markedRepeat = false)
{
    QKeyEvent e(type, code, Qt::NoModifier, code == Qt::Key_A ? QStringLiteral("a") : QString(), markedRepeat);
    e.setTimestamp(at);
    QApplication::sendEvent(to, &e);
}

void click(QWidget *to, QEvent::Type type, quint64 at)
{
    QMouseEvent e(type, QPointF(2, 2), to->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    e.setTimestamp(at);
    QApplication::sendEvent(to, &e);
}

// Time stamps far apart per test, so that nothing of one test looks like a repeat in the next.
quint64 base()
{
    static quint64 next = 100000;
    return next += 100000;
}

} // namespace

void TestInputGate::escapeInADialogClosesIt()
{
    // A dialog closes on Esc itself; the offer goes up from its button to the button box and
    // the dialog, and must not look like a repeat of itself on the way.
    QDialog dialog;
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    dialog.show();
    button->setFocus();
    InputGate::instance();
    const quint64 t = base();
    key(button, QEvent::KeyPress, Qt::Key_Escape, t);
    key(button, QEvent::KeyRelease, Qt::Key_Escape, t + 80);
    QVERIFY(!dialog.isVisible());
}

void TestInputGate::heldEscapeClosesOnlyTheWindowOfItsPress_data()
{
    QTest::addColumn<bool>("markedByQt"); // Qt marked the repeats, or they came as plain pairs
    QTest::newRow("X server's pairs, unmarked") << false;
    QTest::newRow("repeats marked") << true;
}

void TestInputGate::heldEscapeClosesOnlyTheWindowOfItsPress()
{
    QFETCH(bool, markedByQt);
    Window below(true), above(true);
    const quint64 t = base();
    key(above.edit, QEvent::KeyPress, Qt::Key_Escape, t);
    // Held: after the keyboard's delay, a pair every 40 ms. The first release closes the window
    // above when Qt does not see it as a repeat; from then on the keys go to the one below.
    QWidget *focus = above.edit;
    for (quint64 at = t + 660; at < t + 1500; at += 40) {
        key(focus, QEvent::KeyRelease, Qt::Key_Escape, at, markedByQt);
        if (above.closed)
            focus = below.edit;
        key(focus, QEvent::KeyPress, Qt::Key_Escape, at, markedByQt);
    }
    key(focus, QEvent::KeyRelease, Qt::Key_Escape, t + 1520);
    QCOMPARE(above.closed + below.closed, 1);
    QCOMPARE(below.closed, 0);
    QVERIFY(below.reached.isEmpty());
    // Pressed anew, Esc closes the window below.
    key(below.edit, QEvent::KeyPress, Qt::Key_Escape, t + 3000);
    key(below.edit, QEvent::KeyRelease, Qt::Key_Escape, t + 3080);
    QCOMPARE(below.closed, 1);
}

void TestInputGate::runStopsAtTheFirstNewPressAndUsesItUp()
{
    Window w(false);
    const quint64 t = base();
    // S is held from before the run (the shortcut that started it).
    key(w.edit, QEvent::KeyPress, Qt::Key_S, t);
    int stops = 0;
    {
        InputGate::Run run([&stops] { ++stops; });
        QVERIFY(InputGate::instance().running());
        w.reached.clear();
        for (quint64 at = t + 660; at < t + 900; at += 40)
            key(w.edit, QEvent::KeyPress, Qt::Key_S, at, true);
        QCOMPARE(stops, 0);
        // A new key stops the run, once; a second new key and the repeats change nothing.
        key(w.edit, QEvent::KeyPress, Qt::Key_A, t + 1000);
        QCOMPARE(stops, 1);
        key(w.edit, QEvent::KeyPress, Qt::Key_A, t + 1660);
        key(w.edit, QEvent::KeyPress, Qt::Key_Return, t + 1700);
        QCOMPARE(stops, 1);
        QVERIFY(w.reached.isEmpty());
    }
    QVERIFY(!InputGate::instance().running());
    // After the run the keys that were held are let go without reaching the control; then a key
    // types as always.
    key(w.edit, QEvent::KeyRelease, Qt::Key_A, t + 1800);
    key(w.edit, QEvent::KeyRelease, Qt::Key_S, t + 1800);
    key(w.edit, QEvent::KeyRelease, Qt::Key_Return, t + 1800);
    QVERIFY(w.reached.isEmpty());
    key(w.edit, QEvent::KeyPress, Qt::Key_A, t + 5000);
    key(w.edit, QEvent::KeyRelease, Qt::Key_A, t + 5080);
    QCOMPARE(w.reached, QList<QEvent::Type>({QEvent::KeyPress, QEvent::KeyRelease}));
    QCOMPARE(w.edit->text(), QStringLiteral("a"));
}

void TestInputGate::keysHeldWhenARunEndsStayUsedUntilLetGo()
{
    Window w(false);
    const quint64 t = base();
    {
        InputGate::Run run([] {});
        key(w.edit, QEvent::KeyPress, Qt::Key_A, t);
    }
    // Held on after a short run: its repeats (here unmarked pairs) start nothing and type nothing.
    for (quint64 at = t + 660; at < t + 1200; at += 40) {
        key(w.edit, QEvent::KeyRelease, Qt::Key_A, at);
        key(w.edit, QEvent::KeyPress, Qt::Key_A, at);
    }
    key(w.edit, QEvent::KeyRelease, Qt::Key_A, t + 1300);
    QVERIFY(w.reached.isEmpty());
    QVERIFY(w.edit->text().isEmpty());
}

void TestInputGate::clickDuringARunStopsItAndIsUsedUp()
{
    Window w(false);
    const quint64 t = base();
    int stops = 0;
    {
        InputGate::Run run([&stops] { ++stops; });
        click(w.edit, QEvent::MouseButtonPress, t);
        click(w.edit, QEvent::MouseButtonDblClick, t + 50);
        QCOMPARE(stops, 1);
    }
    // The release comes after the run has ended: it is the stopping click's, and used up too.
    click(w.edit, QEvent::MouseButtonRelease, t + 100);
    QVERIFY(w.reached.isEmpty());
    click(w.edit, QEvent::MouseButtonPress, t + 2000);
    click(w.edit, QEvent::MouseButtonRelease, t + 2050);
    QCOMPARE(w.reached, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
}

QTEST_MAIN(TestInputGate)
#include "tst_inputgate.moc"
