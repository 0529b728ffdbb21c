/*
 * Joins a number with its singular noun for exactly 1, otherwise its plural.
 */
#include "Counted.h"

namespace Counted
{

QString of(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace Counted
