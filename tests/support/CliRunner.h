#pragma once

#include "TestPrefix.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

// The real executable, started without a display, on a test prefix: the program is copied into
// c:\prog of the prefix, so that it finds its settings files there as it would beside itself.

// Where drive x: of the prefix lies for the program started on its own: "x:\" away from
// Windows (Wine's drive map), the folder itself on Windows, where the program uses real drives.
inline QString drive(const TestPrefix &p, char letter)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(p.host(QString(QLatin1Char(letter)))) + QLatin1Char('\\');
#else
    Q_UNUSED(p);
    return QLatin1Char(letter) + QStringLiteral(":\\");
#endif
}

// Texts of the cases name drives as "{c}" and "{d}".
inline QString expand(const TestPrefix &p, QString text)
{
    return text.replace(QStringLiteral("{c}"), drive(p, 'c')).replace(QStringLiteral("{d}"), drive(p, 'd'));
}

inline QStringList expand(const TestPrefix &p, QStringList texts)
{
    for (QString &t : texts)
        t = expand(p, t);
    return texts;
}

struct Run {
    int code = -1;
    QStringList out; // stdout, line by line
    QString err;
};

class Cli
{
public:
    explicit Cli(const TestPrefix &prefix) : m_prefix(prefix)
    {
        m_exe = prefix.host(QStringLiteral("c/prog/")) + QFileInfo(QStringLiteral(ZERBALO_EXE)).fileName();
        QFile::remove(m_exe);
        QVERIFY(QFile::copy(QStringLiteral(ZERBALO_EXE), m_exe));
    }

    QString exe() const { return m_exe; }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // On Windows the program started on its own uses the real drives, not the test's.
        env.remove(QStringLiteral("ZERBALO_DRIVES"));
        env.insert(QStringLiteral("WINEPREFIX"), m_prefix.dir.path());
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        return env;
    }

    QProcess *start(const QStringList &args) const
    {
        auto *p = new QProcess;
        p->setProcessEnvironment(environment());
        p->start(m_exe, expand(m_prefix, args));
        return p;
    }

    Run run(const QStringList &args) const
    {
        std::unique_ptr<QProcess> p(start(args));
        Run r;
        if (!p->waitForFinished(60000))
            return r;
        r.code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        // Lines end with CR LF on Windows, as text written there does.
        r.out = QString::fromUtf8(p->readAllStandardOutput())
                    .remove(QLatin1Char('\r'))
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p->readAllStandardError());
        return r;
    }

private:
    const TestPrefix &m_prefix;
    QString m_exe;
};
