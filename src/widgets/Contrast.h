#pragma once

#include <QColor>

// Text colours that read on every theme: a hue the window chose (the queue label's green, the
// titles' highlight blue) in the shade that reaches a contrast ratio of 4.5:1 (WCAG) against the
// background it stands on, darker on a light theme and lighter on a dark one.
namespace Contrast
{

// Relative luminance (WCAG 2), 0 for black to 1 for white.
double luminance(const QColor &c);
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double ratio(const QColor &a, const QColor &b);
// What the program's shades aim at: 4.5:1 with room for the softened edges a small face is
// drawn with, so that the rendered text reaches 4.5:1 too.
constexpr double forText = 5.5;
// `colour` itself where it reads already; otherwise its hue and saturation in the nearest
// lightness that does.
QColor readable(const QColor &colour, const QColor &background, double minimum = forText);

} // namespace Contrast
