#pragma once

#include "Background.h"
#include "DriveMap.h"

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <optional>
#include <vector>

// The names of one host folder, found ignoring letter case. Folders of a hundred thousand
// files are read whole and asked thousands of times in a run, so the names stay in the host's
// own bytes, in two buffers, and only a name that is asked for becomes a QString.
// Where names differ only in letter case, the first in name order answers.
class NameIndex
{
public:
    struct Found {
        QString name;
        DriveMap::Kind kind = DriveMap::Kind::Unknown;
    };

    // Reads a folder's names (without "." and ".."); an index of nothing when it cannot be read.
    // A stop requested meanwhile ends the read early, with the names read so far.
    static NameIndex readFolder(const QString &hostFolder, const Background::Stop *stop = nullptr);
    // The same through a descriptor of the open folder, which stays open.
    static NameIndex readFolderAt(int folderFd, const Background::Stop *stop = nullptr);

    // A name in the host's bytes as the program spells it. Most names are plain ASCII, which
    // every encoding a host uses spells alike: those are widened, at a fraction of decoding.
    static QString decodeName(const char *hostName, size_t length);

    // A name in the host's bytes, as a folder read hands it over.
    void add(const char *hostName, size_t length, DriveMap::Kind kind);
#ifdef Q_OS_UNIX
    // A folder entry as readdir gives it (name and d_type); "." and ".." are left out.
    void addEntry(const char *hostName, unsigned char type);
#endif
    // A name the program itself created; a name already there in any spelling stays as it is.
    void insert(const QString &name, DriveMap::Kind kind);
    void remove(const QString &name);

    std::optional<Found> find(const QString &name) const;
    qsizetype size() const { return m_count; }

private:
    // Sixteen bytes: a folder's names are no longer than 255 bytes each.
    struct Item {
        uint32_t nameStart, keyStart;
        uint16_t nameLength, keyLength;
        DriveMap::Kind kind;
        bool removed;
    };
    QByteArray m_names;
    std::vector<Item> m_items;
    // 0 empty, else the upper half of the key's hash (which also picks the slot) above the item's
    // index + 1: a probe that meets another name's slot moves on without reading that name (a
    // cache miss each), and growing moves the slots without hashing the names again.
    std::vector<uint64_t> m_slots;
    qsizetype m_count = 0;

    static void keyOf(const char *hostName, size_t length, QByteArray *key);
    using Key = QVarLengthArray<char, 256>;
    // True when the name is plain ASCII.
    static bool keyOf(const QString &name, Key *key);
    QString nameOf(const Item &item) const;
    // The slot that holds the key's item, or the empty slot where it belongs.
    size_t slotOf(const char *key, size_t length, uint64_t hash) const;
    // The index of the item in a slot, or -1 for an empty slot.
    qsizetype itemAt(size_t slot) const { return qsizetype(m_slots[slot] & 0xffffffffu) - 1; }
    static uint64_t slotValue(uint64_t hash, size_t item)
    {
        return (hash & ~uint64_t(0xffffffffu)) | (item + 1);
    }
    void grow();
};
