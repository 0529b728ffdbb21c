#pragma once

class QLocale;

// Loads Qt's own texts in the user's language (the file dialog's and message boxes' buttons),
// so that they read "Öffnen" beside the program's German. False when none are found.
bool installQtTranslations(const QLocale &locale);
