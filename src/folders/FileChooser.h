#pragma once

#include <QString>
#include <QStringList>

#include <deque>

class QWidget;

// The system's file-open dialog. Returns the dialog's result as a path text: a chosen file's
// full path, or a folder followed by "\" and the text left in the file-name field; the preset
// text alone when the user cancels.
class FileChooser
{
public:
    struct Request {
        QString title;
        QString presetName;
        QString initialFolder;
        // Label and patterns: {"Modelle (*.que;*.set)", "*.que;*.set"}, {"Alle Dateien (*.*)", "*.*"}
        QList<QPair<QString, QString>> filters;
        int selectedFilter = 1; // 1-based
    };
    virtual ~FileChooser() = default;
    virtual QString open(QWidget *parent, const Request &request);

    static FileChooser &instance();
    static void setInstance(FileChooser *chooser);
};

// Answers from a script and records what was asked; for tests.
class ScriptedFileChooser : public FileChooser
{
public:
    QString open(QWidget *, const Request &request) override
    {
        asked.push_back(request);
        if (results.empty())
            return request.presetName;
        QString r = results.front();
        results.pop_front();
        return r;
    }
    std::deque<QString> results;
    std::vector<Request> asked;
};
