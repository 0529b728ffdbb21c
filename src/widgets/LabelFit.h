#pragma once

class QLabel;

namespace LabelFit
{

// Makes the label's face smaller, half a point at a time from `largest` down to `smallest`
// points, until its text fits its place (over several lines where the label wraps): a count
// that grows beyond the place it was given stays readable as a whole.
void fit(QLabel *label, double largest, double smallest = 5.0);

} // namespace LabelFit
