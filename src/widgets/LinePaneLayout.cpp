// How a LinePane breaks its lines (the rest of the pane is in LinePane.cpp).
#include "LinePane.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

void LinePane::breakLines(QTextLayout &layout, qreal width)
{
    // Each line takes as many characters as fit and ends after the last blank or folder
    // separator ("\\", "/") among them: a long path breaks after a folder, never inside a name.
    // Only a name longer than the line is broken where the line ends.
    const QString &text = layout.text();
    const QFontMetricsF metrics(layout.font());
    // The breaks are chosen here; Qt's own word breaking must not move them.
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    const auto fits = [&](int from, int count) {
        return metrics.horizontalAdvance(QStringView(text).mid(from, count).toString()) <= width;
    };
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        const int from = l.textStart();
        const int rest = int(text.size()) - from;
        int columns = rest;
        if (!fits(from, rest)) {
            int lo = 1, hi = rest; // lo fits (or is the least a line takes), hi does not
            while (hi - lo > 1) {
                const int mid = (lo + hi) / 2;
                (fits(from, mid) ? lo : hi) = mid;
            }
            columns = lo;
            for (int i = from + lo - 1; i > from; --i)
                if (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\\') || text[i] == QLatin1Char('/')) {
                    columns = i - from + 1;
                    break;
                }
        }
        columns = std::max(columns, 1);
        // Qt may take a character more than asked after a separator: asked for less then.
        for (int asked = columns; asked >= 1; --asked) {
            l.setNumColumns(asked, width);
            if (l.textLength() <= columns)
                break;
        }
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    layout.endLayout();
}
