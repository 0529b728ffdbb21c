#include "ChangeStamp.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

ChangeStamp::ChangeStamp(const QStringList &hostPaths, qint64 nowMs) : m_taken(true), m_settled(true)
{
    const qint64 now = nowMs >= 0 ? nowMs : QDateTime::currentMSecsSinceEpoch();
    for (const QString &path : hostPaths) {
        QFileInfo info(path);
        info.setCaching(false);
        m_bytes += path.toUtf8();
        m_bytes += '\0';
        if (!info.exists() && !info.isSymLink()) {
            m_bytes += "-\n";
            continue;
        }
        // The change time moves also where a write keeps size and modification time (a touch
        // with an old date, a rename onto the name).
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        const qint64 changed = info.metadataChangeTime().toMSecsSinceEpoch();
        m_bytes += QByteArray::number(int(info.isDir()) | int(info.isSymLink()) << 1) + ' ' +
                   QByteArray::number(info.size()) + ' ' + QByteArray::number(modified) + ' ' +
                   QByteArray::number(changed) + '\n';
        // A time ahead of this machine's clock (another machine's, on a share) stays fresh
        // until the clocks meet.
        if (now - std::max(modified, changed) < clockTickMs)
            m_settled = false;
    }
}

bool ChangeStamp::unchangedSince(const ChangeStamp &earlier) const
{
    return m_taken && earlier.m_taken && m_settled && earlier.m_settled && m_bytes == earlier.m_bytes;
}
