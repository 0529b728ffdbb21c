#pragma once

#include <QString>
#include <QStringList>

// Starts outside programs without waiting for them.
class Launcher
{
public:
    struct Failure {
        int number = 0;
        QString description;
    };
    virtual ~Launcher() = default;
    // A command text as the shell takes it: a (quoted) program path, "explorer " + folder, or a
    // web address. False when it could not be started.
    virtual bool run(const QString &command, Failure *failure) = 0;
    // Starts a program file (a path text) with a normal, focused window.
    virtual bool startProgram(const QString &pathText, Failure *failure) = 0;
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
    bool run(const QString &command, Failure *failure) override
    {
        runs << command;
        return answer(command, failure);
    }
    bool startProgram(const QString &pathText, Failure *failure) override
    {
        starts << pathText;
        return answer(pathText, failure);
    }
    QString shortPath(const QString &pathText) override { return shortPaths.value(0, pathText); }

    QStringList runs;
    QStringList starts;
    QStringList failing;
    QStringList shortPaths;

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
