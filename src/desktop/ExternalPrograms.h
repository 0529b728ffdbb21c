#pragma once

#include <QString>

// The command texts and questions for starting Topas, its setup program, the file explorer
// and the maker's web page.
namespace ExternalPrograms {

QString homepage();
QString topasCommand(const QString &programPath);
QString setupCommand(const QString &programPath);
QString explorerCommand(const QString &modelsFolder);
QString topasQuestion(const QString &programPath);
QString setupQuestion(const QString &programPath);
// The path inside a quoted command text, or the text itself.
QString unquoted(const QString &command);

} // namespace ExternalPrograms
