#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QObject;

// Message boxes. The windows ask through this seam so that tests can script the answers.
class Prompter
{
public:
    enum class Icon { None, Question, Error, Information };
    enum Answer { Ok, Cancel };

    virtual ~Prompter() = default;
    // A box with an OK button only.
    virtual void inform(const QString &text, const QString &title, Icon icon = Icon::None) = 0;
    // A box with OK and Cancel; defaultCancel makes Cancel the default button.
    virtual Answer ask(const QString &text, const QString &title, Icon icon, bool defaultCancel) = 0;
    // A box with a button for each of `buttons`, `defaultButton` the default; the last one
    // also answers Escape. The index of the button pressed; -1 when the box was closed.
    virtual int choose(const QString &text, const QString &title, Icon icon, const QStringList &buttons,
                       int defaultButton) = 0;

    static Prompter &instance();
    // Installs a prompter (not owned); nullptr restores the default.
    static void setInstance(Prompter *p);
    static void setDefault(Prompter *p);
};

// Records every box and answers from a script (Cancel when the script is empty).
class ScriptedPrompter : public Prompter
{
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon;
        bool question;
        bool defaultCancel;
    };
    void inform(const QString &text, const QString &title, Icon icon) override
    {
        shown.push_back({text, title, icon, false, false});
    }
    Answer ask(const QString &text, const QString &title, Icon icon, bool defaultCancel) override
    {
        shown.push_back({text, title, icon, true, defaultCancel});
        if (answers.empty())
            return Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Recorded with the buttons joined by "|" after the text.
    int choose(const QString &text, const QString &title, Icon icon, const QStringList &buttons,
               int defaultButton) override
    {
        shown.push_back({text + QLatin1Char('|') + buttons.join(QLatin1Char('|')), title, icon, true,
                         defaultButton == buttons.size() - 1});
        if (choices.empty())
            return -1;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }
    std::deque<Answer> answers;
    std::deque<int> choices;
    std::vector<Shown> shown;
};
