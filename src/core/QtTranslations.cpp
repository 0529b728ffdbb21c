/*
 * Installs Qt's own qtbase translation for the locale, taken from Qt's translations folder or,
 * failing that, from a translations folder beside the program.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtTranslations(const QLocale &locale)
{
    // Parented to the application object, so an installed translator lives as long as the
    // application.
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Debian keeps them with Qt; a Windows package beside the program.
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    return false;
}
