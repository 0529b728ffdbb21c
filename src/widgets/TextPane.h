#pragma once

#include "files/FileSystem.h"
#include "core/ShownText.h"

#include <QPlainTextEdit>

// A plain-text pane: Text, LoadFile, SaveFile, SelStart/SelLength and Change (textChanged).
// Files are Windows-1252; line breaks come back as CR LF.
class FolderReads;

class TextPane : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextPane(QWidget *parent = nullptr);

    QString text() const;
    // A CR LF and a bare LF each make a line break.
    void setText(const QString &text);

    enum class LoadStatus { Ok, Missing, Unreadable, TooLarge, NotText, LineTooLong };
    // Replaces the content with the file's text; any failure leaves the content unchanged.
    LoadStatus loadFile(const QString &path);
    // The text of a file as a pane takes it, with the same checks; `text` is set only on Ok.
    static LoadStatus readFile(const QString &path, QString *text, FolderReads *reads = nullptr,
                               QByteArray *fingerprint = nullptr);
    // Writes the whole text with CR LF line ends, replacing the file in one piece.
    bool saveFile(const QString &path) const;
    // The fingerprint of what the last loadFile read (empty before one), and of what a save
    // of the text would write.
    const QByteArray &loadedFingerprint() const { return m_loaded; }
    void setLoadedFingerprint(const QByteArray &fingerprint) { m_loaded = fingerprint; }

    // Highlights a range given in positions of text(); values beyond the end are clamped.
    void select(qsizetype start, qsizetype length);
    qsizetype selStart() const;
    qsizetype selLength() const;

    // Files larger than this, or with a longer line, are not loaded into a pane: laying them
    // out would hold up the window for seconds to minutes.
    static constexpr qint64 maxFileBytes = ShownText::maxBytes;
    static constexpr qsizetype maxLineLength = ShownText::maxLine;

private:
    QByteArray m_loaded;
    qsizetype toDocument(qsizetype textPos) const;
    qsizetype toText(qsizetype docPos) const;
};
