#include "TextPane.h"

#include "core/Win1252.h"

#include <QTextBlock>
#include <QTextCursor>

TextPane::TextPane(QWidget *parent) : QPlainTextEdit(parent)
{
    // Tab leaves the pane like any other control: a tab character typed into a set file would
    // end up in a job, and the controls after the pane would be out of the keyboard's reach.
    setTabChangesFocus(true);
}

QString TextPane::text() const
{
    // Block by block: the document's plain-text export turns a no-break space into a blank,
    // and a pane must give back every character it was given.
    QString t;
    t.reserve(document()->characterCount() + document()->blockCount());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            t += QStringLiteral("\r\n");
        t += b.text();
    }
    t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return t;
}

void TextPane::setText(const QString &text)
{
    setPlainText(text);
}

TextPane::LoadStatus TextPane::loadFile(const QString &path)
{
    QString text;
    QByteArray read;
    const LoadStatus status = readFile(path, &text, nullptr, &read);
    if (status == LoadStatus::Ok) {
        setPlainText(text);
        m_loaded = read;
    }
    return status;
}

TextPane::LoadStatus TextPane::readFile(const QString &path, QString *text, FolderReads *reads,
                                        QByteArray *fingerprint)
{
    const Fs::ReadResult r = Fs::readAll(path, maxFileBytes, reads);
    switch (r.status) {
    case Fs::ReadStatus::Missing:
        return LoadStatus::Missing;
    case Fs::ReadStatus::Unreadable:
        return LoadStatus::Unreadable;
    case Fs::ReadStatus::TooLarge:
        return LoadStatus::TooLarge;
    case Fs::ReadStatus::Ok:
        break;
    }
    if (r.bytes.contains('\0'))
        return LoadStatus::NotText;
    if (ShownText::longestLine(r.bytes) > maxLineLength)
        return LoadStatus::LineTooLong;
    *text = Win1252::decode(r.bytes);
    if (fingerprint)
        *fingerprint = Fs::fingerprint(r.bytes);
    return LoadStatus::Ok;
}

bool TextPane::saveFile(const QString &path) const
{
    return Fs::writeFileAtomic(path, Win1252::encode(text()));
}

qsizetype TextPane::toDocument(qsizetype textPos) const
{
    // text() has two characters (CR LF) where the document has one block break.
    const QString plain = toPlainText();
    qsizetype t = 0, d = 0;
    while (d < plain.size() && t < textPos) {
        t += plain[d] == QLatin1Char('\n') ? 2 : 1;
        ++d;
    }
    return d;
}

qsizetype TextPane::toText(qsizetype docPos) const
{
    const QString plain = toPlainText();
    qsizetype t = 0;
    for (qsizetype d = 0; d < docPos && d < plain.size(); ++d)
        t += plain[d] == QLatin1Char('\n') ? 2 : 1;
    return t;
}

void TextPane::select(qsizetype start, qsizetype length)
{
    const qsizetype end = document()->characterCount() - 1;
    const qsizetype a = std::min(toDocument(std::max<qsizetype>(start, 0)), end);
    const qsizetype b =
        std::min(toDocument(std::max<qsizetype>(start, 0) + std::max<qsizetype>(length, 0)), end);
    QTextCursor c(document());
    c.setPosition(int(a));
    c.setPosition(int(b), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

qsizetype TextPane::selStart() const
{
    return toText(textCursor().selectionStart());
}

qsizetype TextPane::selLength() const
{
    const QTextCursor c = textCursor();
    return toText(c.selectionEnd()) - toText(c.selectionStart());
}
