#pragma once

#include <QString>

class StringTable;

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
//
// With `strings`, the texts of Qt's file dialog that Qt's translation of a
// language lacks (the type column's "Folder", "Drive", ...) come from the
// string table as it stands now. The locale becomes the
// default one too, so that the file types the system names ("CSV
// document") follow the language.
bool installQtTranslations(const QString &languageName, const StringTable *strings = nullptr);

// The text Qt's file dialog shows for `source` of `context` in the language
// of `strings`; empty when the string table has none for it.
QString qtFallbackText(const StringTable &strings, const char *context, const char *source);
