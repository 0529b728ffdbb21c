/*
 * Grabs every visible text of every window, first under the Fusion style's standard palette and
 * then under a fixed dark palette, and fails a window if any text measures below 4.5:1. A second
 * test checks Contrast::readable directly against fixed colour pairs.
 */
#include "MainFixture.h"

#include "widgets/Contrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>

// Every text of every window reads at 4.5:1 or better on a light and on a dark theme, measured
// from the rendered pixels: the text's strongest pixel against the most common one around it.
class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    // Fusion is set once, so the standard palette and the rendering come from the same style on
    // every platform.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // The palette is reset after each row, so a dark row does not carry over into the next light
    // one.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }
    void readableFromPixels_data();
    void readableFromPixels();
    void shadesKeepTheirHue_data();
    void shadesKeepTheirHue();
};

namespace
{

// A dark theme: qt6ct's "darker" scheme (its colors/darker.conf, active colours), one colour per
// palette role in the order of QPalette::ColorRole.
QPalette darkPalette()
{
    static const char *const darker =
        "#ffffffff, #ff424245, #ff979797, #ff5e5c5b, #ff302f2e, #ff4a4947, #ffffffff, #ffffffff, #ffffffff, "
        "#ff3d3d3d, #ff222020, #ffe7e4e0, #ff12608a, #fff9f9f9, #ff0986d3, #ffa70b06, #ff5c5b5a, #ffffffff, "
        "#ff3f3f36, #ffffffff, #80ffffff";
    QPalette p;
    const QStringList colours = QString::fromLatin1(darker).split(QStringLiteral(", "));
    // Colours are given to roles by position. setColor without a group sets every colour group, so
    // inactive and disabled widgets get the same colours.
    for (int role = 0; role < colours.size(); ++role)
        p.setColor(QPalette::ColorRole(role), QColor::fromString(colours[role]));
    return p;
}

// The contrast of a rendered text: the most common shade inside its frame (shades a gradient
// spreads count as one) is the background, the pixel farthest from it the text's own colour.
double measuredContrast(const QImage &whole)
{
    // A 3-pixel margin is cut off so borders and focus frames do not count. For example, a 20×10
    // grab becomes 14×4. Grabs of 8 pixels or less keep their edges.
    const QImage image = whole.width() > 8 && whole.height() > 8 ? whole.copy(whole.rect().adjusted(3, 3, -3, -3)) : whole;
    // Keeps the top 4 bits of each channel, which gives a 12-bit key. For example, 0xef,0xe3,0xea
    // and 0xe0,0xef,0xe5 both map to 0xeee.
    const auto bin = [](QRgb c) { return (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4); };
    QHash<int, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[bin(image.pixel(x, y))];
    // When two bins have equal counts, the first one in hash order wins.
    int common = 0, most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    // The background: the mean of the pixels in that shade.
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb c = image.pixel(x, y); bin(c) == common) {
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
                ++n;
            }
    // n is at least 1 for any non-empty image. The max only protects an empty grab, which then
    // measures against black.
    const QColor background(int(r / std::max<qint64>(n, 1)), int(g / std::max<qint64>(n, 1)), int(b / std::max<qint64>(n, 1)));
    // Starts at 1, the lowest possible ratio, so a grab that holds nothing but background fails
    // the 4.5 check.
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, Contrast::ratio(QColor(image.pixel(x, y)), background));
    return best;
}

} // namespace

void TestContrast::readableFromPixels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("dark");
    for (const QString &w : MainFixture::windowNames())
        for (const bool dark : {false, true})
            QTest::addRow("%s, %s", qPrintable(w), dark ? "dunkel" : "hell") << w << dark;
}

void TestContrast::readableFromPixels()
{
    QFETCH(QString, window);
    QFETCH(bool, dark);
    // The palette is set before the fixture builds its windows, so they are created with it.
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    MainFixture f;
    f.model(QStringLiteral("Stuhl.mdl"), 0);
    f.p.write(QStringLiteral("c/topas/batch/batch.que"), "c:\\topas\\batch\\stuhl.SET\r\n");
    MainWindow &w = f.start();
    w.show();
    QWidget *shown = f.openWindow(window);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList faults;
    const auto check = [&](QWidget *widget, const QRect &area, const QString &text) {
        const double r = measuredContrast(widget->grab(area).toImage());
        if (r < 4.5)
            faults << QStringLiteral("%1 \"%2\": %3:1").arg(widget->objectName(), text).arg(r, 0, 'f', 2);
    };
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        // Hidden widgets and widgets of other top-level windows are skipped.
        if (!widget->isVisible() || widget->window() != shown)
            continue;
        // Blank labels are skipped. Buttons are measured only when enabled, so disabled text is
        // not held to the ratio.
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().trimmed().isEmpty())
            check(label, label->contentsRect(), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty() &&
                                                                         button->isEnabled())
            check(button, button->rect(), button->text());
        else if (auto *frame = qobject_cast<QGroupBox *>(widget); frame && !frame->title().isEmpty()) {
            // Only the title area that the style reports is grabbed, so the frame and the child
            // widgets do not decide the background.
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            check(frame, frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame),
                  frame->title());
        }
    }
    // All faults are collected first so that one failure lists every weak text.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestContrast::shadesKeepTheirHue_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("background");
    QTest::newRow("green on a light window") << QColor(0, 255, 0) << QColor(0xef, 0xef, 0xef);
    QTest::newRow("green on a dark window") << QColor(0, 255, 0) << QColor(0x32, 0x32, 0x32);
    QTest::newRow("deep blue on a dark window") << QColor(0x12, 0x1d, 0x6e) << QColor(0x32, 0x32, 0x32);
    // White on this grey reads poorly, so readable must darken it while its hue stays unchanged.
    QTest::newRow("white on light grey") << QColor(Qt::white) << QColor(0xb4, 0xb4, 0xb4);
    QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(Qt::white);
}

void TestContrast::shadesKeepTheirHue()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, background);
    const QColor shade = Contrast::readable(colour, background);
    // The shade's name is printed when it still falls short.
    QVERIFY2(Contrast::ratio(shade, background) >= 4.5, qPrintable(shade.name()));
    // Only the lightness moves (a grey keeps being grey).
    QCOMPARE(shade.toHsl().hslHue(), colour.toHsl().hslHue());
    // A colour that reads already is kept as it is.
    QCOMPARE(Contrast::readable(shade, background).rgba(), shade.rgba());
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
