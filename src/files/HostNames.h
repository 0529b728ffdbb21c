#pragma once

#include <QByteArray>

#include <vector>

namespace Fs
{

// The names of a listing in the host file system's own bytes, each ended by a zero, so that a
// later stat of each name need not encode it again. Empty where the host names files in UTF-16.
class HostNames
{
public:
    void reserve(qsizetype names, qsizetype bytes);
    void append(const char *name, size_t length);
    qsizetype size() const { return qsizetype(m_starts.size()); }
    const char *at(qsizetype i) const { return m_bytes.constData() + m_starts[size_t(i)]; }

private:
    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
};

} // namespace Fs
