#include "LabelFit.h"

#include <QFontMetricsF>
#include <QLabel>

namespace LabelFit
{

void fit(QLabel *label, double largest, double smallest)
{
    const QRectF room = label->contentsRect();
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    QFont f = label->font();
    for (double size = largest;; size -= 0.5) {
        f.setPointSizeF(size);
        // As tall as it needs: the height it takes is measured, not clipped.
        const QRectF needed =
            QFontMetricsF(f).boundingRect(QRectF(0, 0, room.width(), 1e6), flags, label->text());
        if (size - 0.5 < smallest || (needed.width() <= room.width() && needed.height() <= room.height()))
            break;
    }
    label->setFont(f);
}

} // namespace LabelFit
