#pragma once

#include <QString>

// A number with its noun (and verb) in German grammar: "1 Auftrag wartet", "3 Aufträge warten",
// "0 Aufträge warten".
namespace Counted
{

QString of(qint64 n, const char *one, const char *many);

} // namespace Counted
