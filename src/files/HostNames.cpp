/*
 * Packs names into one byte buffer, each followed by a zero, and records each start offset so that
 * at yields a C string; reserve counts one terminator per name.
 */
#include "HostNames.h"

namespace Fs
{

void HostNames::reserve(qsizetype names, qsizetype bytes)
{
    m_starts.reserve(size_t(names));
    m_bytes.reserve(bytes + names);
}

void HostNames::append(const char *name, size_t length)
{
    m_starts.push_back(m_bytes.size());
    m_bytes.append(name, qsizetype(length));
    m_bytes.append('\0');
}

} // namespace Fs
