#include "NameIndex.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <string_view>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

bool isAscii(const char *bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

uint64_t hashOf(const char *bytes, size_t length)
{
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    // Names that differ in one digit must not crowd into neighbouring slots.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

#ifdef Q_OS_UNIX
NameIndex readDir(DIR *dir, const Background::Stop *stop)
{
    NameIndex index;
    if (!dir)
        return index;
    // A stopped run needs no more names; asked once per few thousand entries, which a slow
    // share hands over in one block anyway.
    int sinceAsked = 0;
    while (const dirent *e = ::readdir(dir)) {
        index.addEntry(e->d_name, e->d_type);
        if (++sinceAsked == 2048) {
            sinceAsked = 0;
            if (Background::stopped(stop))
                break;
        }
    }
    ::closedir(dir);
    return index;
}
#endif

} // namespace

NameIndex NameIndex::readFolder(const QString &hostFolder, const Background::Stop *stop)
{
#ifdef Q_OS_UNIX
    return readDir(::opendir(QFile::encodeName(hostFolder).constData()), stop);
#else
    Q_UNUSED(hostFolder);
    Q_UNUSED(stop);
    return {};
#endif
}

NameIndex NameIndex::readFolderAt(int folderFd, const Background::Stop *stop)
{
#ifdef Q_OS_UNIX
    // The listing gets a descriptor of its own: closedir closes it, the caller's stays open.
    const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir && fd >= 0)
        ::close(fd);
    return readDir(dir, stop);
#else
    Q_UNUSED(folderFd);
    Q_UNUSED(stop);
    return {};
#endif
}

void NameIndex::keyOf(const char *hostName, size_t length, QByteArray *key)
{
    if (isAscii(hostName, length)) {
        const qsizetype start = key->size();
        key->append(hostName, qsizetype(length));
        for (char *c = key->data() + start, *end = key->data() + key->size(); c != end; ++c)
            *c = asciiLower(*c);
        return;
    }
    // The same rule as every other lookup: the decoded name in lower case.
    key->append(QFile::encodeName(
        DriveMap::lowerKey(QFile::decodeName(QByteArray::fromRawData(hostName, qsizetype(length))))));
}

bool NameIndex::keyOf(const QString &name, Key *key)
{
    key->resize(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80) {
            const QByteArray lower = QFile::encodeName(DriveMap::lowerKey(name));
            key->clear();
            key->append(lower.constData(), lower.size());
            return false;
        }
        (*key)[i] = asciiLower(char(c));
    }
    return true;
}

QString NameIndex::decodeName(const char *hostName, size_t length)
{
    if (isAscii(hostName, length))
        return QString::fromLatin1(hostName, qsizetype(length));
    return QFile::decodeName(QByteArray::fromRawData(hostName, qsizetype(length)));
}

QString NameIndex::nameOf(const Item &item) const
{
    return decodeName(m_names.constData() + item.nameStart, item.nameLength);
}

size_t NameIndex::slotOf(const char *key, size_t length, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const uint64_t tag = hash & ~uint64_t(0xffffffffu);
    for (size_t i = size_t(hash >> 32) & mask;; i = (i + 1) & mask) {
        const uint64_t value = m_slots[i];
        if (value == 0)
            return i;
        if ((value & ~uint64_t(0xffffffffu)) != tag)
            continue;
        const Item &item = m_items[size_t(itemAt(i))];
        // A removed name stays in its slot so that the names after it are still found.
        if (!item.removed && item.keyLength == length &&
            std::memcmp(m_names.constData() + item.keyStart, key, length) == 0)
            return i;
    }
}

void NameIndex::grow()
{
    std::vector<uint64_t> old(std::max<size_t>(64, m_slots.size() * 2), 0);
    old.swap(m_slots);
    // Each name keeps its hash in its old slot: moved without reading the name again.
    const size_t mask = m_slots.size() - 1;
    for (const uint64_t value : old) {
        if (value == 0 || m_items[size_t(value & 0xffffffffu) - 1].removed)
            continue;
        size_t i = size_t(value >> 32) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = value;
    }
}

void NameIndex::add(const char *hostName, size_t length, DriveMap::Kind kind)
{
    // Up to three quarters full: a probe past other names reads only their slots, one cache
    // line for several.
    if ((m_items.size() + 1) * 4 > m_slots.size() * 3)
        grow();
    const qsizetype nameStart = m_names.size();
    m_names.append(hostName, qsizetype(length));
    keyOf(hostName, length, &m_names);
    qsizetype keyStart = nameStart + qsizetype(length);
    size_t keyLength = size_t(m_names.size() - keyStart);
    // Most names are their own key: the copy is dropped again.
    if (keyLength == length &&
        std::memcmp(m_names.constData() + nameStart, m_names.constData() + keyStart, length) == 0) {
        m_names.truncate(keyStart);
        keyStart = nameStart;
    }
    const char *key = m_names.constData() + keyStart;
    const uint64_t h = hashOf(key, keyLength);
    const size_t slot = slotOf(key, keyLength, h);
    if (itemAt(slot) >= 0) {
        Item &there = m_items[size_t(itemAt(slot))];
        const bool earlier =
            isAscii(hostName, length) && isAscii(m_names.constData() + there.nameStart, there.nameLength)
                ? std::string_view(hostName, length) <
                      std::string_view(m_names.constData() + there.nameStart, there.nameLength)
                : QFile::decodeName(QByteArray(hostName, qsizetype(length))) < nameOf(there);
        m_names.truncate(nameStart);
        if (earlier) {
            // The key is the same, so the one in the buffer serves the new spelling too.
            there.nameStart = uint32_t(m_names.size());
            there.nameLength = uint16_t(length);
            there.kind = kind;
            m_names.append(hostName, qsizetype(length));
        }
        return;
    }
    m_slots[slot] = slotValue(h, m_items.size());
    m_items.push_back(
        {uint32_t(nameStart), uint32_t(keyStart), uint16_t(length), uint16_t(keyLength), kind, false});
    ++m_count;
}

#ifdef Q_OS_UNIX
void NameIndex::addEntry(const char *hostName, unsigned char type)
{
    if (hostName[0] == '.' && (hostName[1] == 0 || (hostName[1] == '.' && hostName[2] == 0)))
        return;
    add(hostName, std::strlen(hostName),
        type == DT_REG   ? DriveMap::Kind::File
        : type == DT_DIR ? DriveMap::Kind::Folder
                         : DriveMap::Kind::Unknown);
}
#endif

void NameIndex::insert(const QString &name, DriveMap::Kind kind)
{
    if (find(name))
        return;
    const QByteArray host = QFile::encodeName(name);
    add(host.constData(), size_t(host.size()), kind);
}

void NameIndex::remove(const QString &name)
{
    if (m_slots.empty())
        return;
    Key key;
    keyOf(name, &key);
    const size_t slot =
        slotOf(key.constData(), size_t(key.size()), hashOf(key.constData(), size_t(key.size())));
    if (itemAt(slot) < 0)
        return;
    m_items[size_t(itemAt(slot))].removed = true;
    --m_count;
}

std::optional<NameIndex::Found> NameIndex::find(const QString &name) const
{
    if (m_slots.empty())
        return std::nullopt;
    Key key;
    const bool ascii = keyOf(name, &key);
    const size_t slot =
        slotOf(key.constData(), size_t(key.size()), hashOf(key.constData(), size_t(key.size())));
    if (itemAt(slot) < 0)
        return std::nullopt;
    const Item &item = m_items[size_t(itemAt(slot))];
    // The name as asked for is usually the one there, and needs no decoding.
    if (ascii && item.nameLength == size_t(name.size())) {
        const char *raw = m_names.constData() + item.nameStart;
        qsizetype i = 0;
        while (i < name.size() && raw[i] == char(name[i].unicode()))
            ++i;
        if (i == name.size())
            return Found{name, item.kind};
    }
    return Found{nameOf(item), item.kind};
}
