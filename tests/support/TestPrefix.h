#pragma once

#include "core/AppInfo.h"
#include "seams/Clock.h"
#include "files/DriveMap.h"
#include "seams/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// A Wine-style prefix in a temporary folder: drive c: (drive_c) and d: (drive_d), and the
// program's folder c:\prog. Each test builds its own.
class TestPrefix
{
#ifdef Q_OS_WIN
    static constexpr const char *prefixVariable = "ZERBALO_DRIVES";
#else
    static constexpr const char *prefixVariable = "WINEPREFIX";
#endif
    bool m_hadPrefix = false;
    QByteArray m_oldPrefix;

public:
    TestPrefix()
    {
        QDir root(dir.path());
        root.mkpath(QStringLiteral("dosdevices"));
        for (const char *d : {"c", "d"}) {
            const QString drive = QStringLiteral("drive_") + QLatin1String(d);
            root.mkpath(drive);
#ifndef Q_OS_WIN
            // On Windows the drive map takes drive_x itself for drive x:.
            QFile::link(QStringLiteral("../") + drive,
                        root.filePath(QStringLiteral("dosdevices/") + QLatin1String(d) + QLatin1Char(':')));
#endif
        }
        root.mkpath(QStringLiteral("drive_c/prog"));
        // The drive map reads its prefix from the environment, as the program does when started.
        m_hadPrefix = qEnvironmentVariableIsSet(prefixVariable);
        m_oldPrefix = qgetenv(prefixVariable);
        qputenv(prefixVariable, QFile::encodeName(dir.path()));
        AppInfo::setProgramFolder(QStringLiteral("c:\\prog"));
    }
    ~TestPrefix()
    {
        if (m_hadPrefix)
            qputenv(prefixVariable, m_oldPrefix);
        else
            qunsetenv(prefixVariable);
        AppInfo::setProgramFolder(QString());
    }

    // Host path of "c/topas/batch/x.set" style names (drive letter first).
    QString host(const QString &rel) const
    {
        return dir.path() + QStringLiteral("/drive_") + rel;
    }
    // "c/jobs/" for the path text "c:\\jobs\\".
    static QString hostRelative(const QString &pathText)
    {
        QString rel = pathText;
        rel.remove(1, 1);
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return rel;
    }
    void mkdir(const QString &rel) const { QDir().mkpath(host(rel)); }
    void write(const QString &rel, const QByteArray &bytes, const QDateTime &changed = {}) const
    {
        QDir().mkpath(QFileInfo(host(rel)).absolutePath());
        QFile f(host(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        if (changed.isValid())
            QVERIFY(f.setFileTime(changed, QFileDevice::FileModificationTime));
        f.close();
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(host(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &rel) const
    {
#ifdef Q_OS_WIN
        // Qt answers for a shell link's target on Windows; the folder's listing tells of the link.
        const QFileInfo fi(host(rel));
        return QDir(fi.absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .contains(fi.fileName(), Qt::CaseInsensitive);
#else
        return QFileInfo::exists(host(rel));
#endif
    }

    QTemporaryDir dir;
};

// Settings kept in memory for one test.
class MemorySettings : public SettingsStore
{
public:
    MemorySettings() { SettingsStore::setInstance(this); }
    ~MemorySettings() override { SettingsStore::setInstance(nullptr); }
    QString get(const QString &app, const QString &section, const QString &key,
                const QString &fallback) const override
    {
        return values.value(app + QLatin1Char('/') + section + QLatin1Char('/') + key, fallback);
    }
    void save(const QString &app, const QString &section, const QString &key, const QString &value) override
    {
        values.insert(app + QLatin1Char('/') + section + QLatin1Char('/') + key, value);
    }
    QHash<QString, QString> values;
};

// German locale for every test: the files carry German weekday names.
inline void useGermanLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// Sunday, 13 February 2005, 21:48:05: the worked example's moment.
inline QDateTime exampleMoment()
{
    return QDateTime(QDate(2005, 2, 13), QTime(21, 48, 5));
}
