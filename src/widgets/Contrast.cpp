#include "Contrast.h"

#include <cmath>

namespace Contrast
{

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double ratio(const QColor &a, const QColor &b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor readable(const QColor &given, const QColor &background, double minimum)
{
    // A translucent colour (the theme's placeholder text) is seen over its background.
    QColor colour = given.toRgb();
    if (colour.alpha() < 255) {
        const double a = colour.alphaF();
        const QColor b = background.toRgb();
        colour = QColor::fromRgbF(float(colour.redF() * a + b.redF() * (1 - a)),
                                  float(colour.greenF() * a + b.greenF() * (1 - a)),
                                  float(colour.blueF() * a + b.blueF() * (1 - a)));
    }
    if (ratio(colour, background) >= minimum)
        return colour;
    // Away from the background: darker on a light one, lighter on a dark one (the point where
    // black and white read equally well divides them).
    const bool darken = ratio(Qt::black, background) >= ratio(Qt::white, background);
    const QColor hsl = colour.toHsl();
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += darken ? -1 : 1) {
        const QColor c = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l);
        if (ratio(c, background) >= minimum)
            return c.toRgb();
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace Contrast
