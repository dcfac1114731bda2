#pragma once

#include <QString>

// Qt's own texts (file dialogs, standard buttons, context menus of edit
// fields) in the language the user chose: the shipped languages are named
// by their files, so the locale is taken from the file name.

// The locale of a shipped language ("Deutsch" -> "de"); empty for English
// and for languages of the user's own that this list does not know.
QString qtLocaleOfLanguage(const QString &languageName);

// Replaces the Qt translation installed before by the one of
// `languageName` (none for English). Returns true when Qt's texts are now
// in that language, false when it has no Qt translation on this system
// (Debian: qt6-translations-l10n).
bool installQtTranslations(const QString &languageName);
