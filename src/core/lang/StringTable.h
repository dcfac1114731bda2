#pragma once

#include "core/base/StringIds.h"

#include <QString>
#include <QStringList>
#include <optional>

// The indexed table of user-interface texts: exactly 2100 entries, filled
// with the built-in English texts and overridden from a language file.
class StringTable
{
public:
    static constexpr int kSize = 2100;

    StringTable();

    // Clears the table and fills it with the built-in texts.
    void buildDefaults();

    // Applies every line of a language file, in file order. A file that is
    // missing, not a regular file or larger than the limit for language files
    // changes nothing: false, with the reason in `reason`.
    bool applyLanguageFile(const QString &path, QString *reason = nullptr);

    // Applies language-file text that is already decoded.
    void applyLanguageText(const QString &text);

    // Built-in texts, then <folder>/<name>.lng; when that file does not exist
    // or cannot be read `name` becomes "English" and <folder>/English.lng is
    // applied if present. Returns why a file that exists was not applied
    // (path and reason), else an empty text.
    QString loadLanguage(const QString &languageFolder, QString &name);
    // The same over several folders: each file is taken from the first folder
    // that holds it.
    QString loadLanguage(const QStringList &languageFolders, QString &name);

    // <folder>/<fileName> for the first folder that holds that file; empty
    // when none does.
    static QString findLanguageFile(const QStringList &languageFolders, const QString &fileName);

    // Entry N; an index outside the table gives an empty text.
    QString text(int index) const;
    QString text(Str id) const { return text(int(id)); }
    QString operator[](int index) const { return text(index); }

    void setText(int index, const QString &value);
    int size() const { return int(m_texts.size()); }

private:
    QStringList m_texts;
};

// What one language-file line does: entry `index` becomes `value`.
struct LanguageLine
{
    int index = -1;
    QString value;
};

// Splits decoded language-file text into lines (CR LF, LF or a lone CR):
// views into `text`, in one pass.
QList<QStringView> languageLineViews(QStringView text);
QStringList splitLanguageLines(const QString &text);

// The entry that `line` sets, or nothing when the line has no effect.
std::optional<LanguageLine> parseLanguageLine(QStringView line);

// Decodes the bytes of a language file: UTF-8 and UTF-16 (either byte order)
// by their byte-order mark, anything else as Windows-1252.
QString decodeLanguageFile(const QByteArray &bytes);
