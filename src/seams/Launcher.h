#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Starts outside programs without waiting for them.
class Launcher
{
public:
    struct Failure {
        int number = 0;
        QString description;
    };
    // A start that is decided only later: a Windows program through Wine is known to have
    // started once it runs, or once Wine has ended without a complaint. Asked now and then by
    // the caller: empty while undecided, then whether it started (and, if not, why).
    using Watch = std::function<std::optional<bool>(Failure *failure)>;

    virtual ~Launcher() = default;
    // A command text as the shell takes it: a (quoted) program path, "explorer " + folder, or a
    // web address. False when it could not be started. With `watch`, a start that is decided
    // only later answers true and leaves its watch there; without, it is taken as started.
    virtual bool run(const QString &command, Failure *failure, Watch *watch = nullptr) = 0;
    // Starts a program file (a path text) with a normal, focused window; `watch` as for run.
    virtual bool startProgram(const QString &pathText, Failure *failure, Watch *watch = nullptr) = 0;
    // The short form of a path, without blanks, where the platform has one; empty when the
    // file cannot be found.
    virtual QString shortPath(const QString &pathText) = 0;

    static Launcher &instance();
    static void setInstance(Launcher *launcher);
};

// Records every start and fails the ones named in `failing`; for tests.
class RecordingLauncher : public Launcher
{
public:
    bool run(const QString &command, Failure *failure, Watch *watch = nullptr) override
    {
        runs << command;
        if (watch && pending)
            *watch = pending;
        return answer(command, failure);
    }
    bool startProgram(const QString &pathText, Failure *failure, Watch *watch = nullptr) override
    {
        starts << pathText;
        if (watch && pending)
            *watch = pending;
        return answer(pathText, failure);
    }
    QString shortPath(const QString &pathText) override { return shortPaths.value(0, pathText); }

    QStringList runs;
    QStringList starts;
    QStringList failing;
    QStringList shortPaths;
    // Handed out as the watch of every start, where set.
    Watch pending;

private:
    bool answer(const QString &what, Failure *failure)
    {
        if (!failing.contains(what))
            return true;
        if (failure)
            *failure = {53, QStringLiteral("Datei nicht gefunden")};
        return false;
    }
};
