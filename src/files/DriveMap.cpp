/*
 * Builds lower-case lookup keys, copying only names that lowering could change.
 */
#include "DriveMap.h"

namespace DriveMap {

QString lowerKey(const QString &name)
{
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c.unicode() >= 'A' && c.unicode() <= 'Z'))
            return name.toLower();
    return name;
}

} // namespace DriveMap
