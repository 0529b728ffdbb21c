#pragma once

#include <QString>

namespace InfoText {
// The info text, each line ended by CR LF.
QString text();
QString copyrightLine();
} // namespace InfoText
