// The language files that ship beside the program (build folder LANGUAGE,
// copied from resources/language): every line takes effect, every built-in
// text is translated with the blanks at its ends kept, and English.lng is
// the built-in texts themselves.
#include "core/base/Trim.h"
#include "core/lang/BuiltinStrings.h"
#include "core/lang/StringTable.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QString kShippedFolder = QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE");
const QStringList kLanguages = {QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Francais"),
                                QStringLiteral("Italiano"), QStringLiteral("Espanol")};
constexpr QChar kPilcrow(0x00B6);

// Built-in texts that a language file names: all but the single blanks.
QMap<int, QString> builtinTexts()
{
    QMap<int, QString> out;
    for (int i = 0; i < kBuiltinStringCount; ++i) {
        const QString text = QString::fromUtf16(kBuiltinStrings[i].text);
        if (text != QStringLiteral(" "))
            out.insert(kBuiltinStrings[i].index, text);
    }
    return out;
}

struct ReadFile
{
    QMap<int, QString> entries;  // index -> text
    QMap<int, int> pilcrows;     // index -> number of pilcrows on its line
    QStringList problems;        // lines the reader skips, repeated entries
};

// Reads a language file line by line. Blank lines and notes ("//" first)
// are allowed; any other line that the reader would skip is a problem.
ReadFile readShipped(const QString &name)
{
    ReadFile out;
    QFile file(QDir(kShippedFolder).filePath(name + QStringLiteral(".lng")));
    if (!file.open(QIODevice::ReadOnly)) {
        out.problems << QStringLiteral("cannot be opened");
        return out;
    }
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        out.problems << QStringLiteral("has no UTF-8 byte-order mark");
    const QStringList lines = splitLanguageLines(decodeLanguageFile(bytes));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString trimmed = systemTrim(lines[n]);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//")))
            continue;
        const std::optional<LanguageLine> entry = parseLanguageLine(lines[n]);
        if (!entry) {
            out.problems << QStringLiteral("line %1 is skipped: %2").arg(n + 1).arg(trimmed);
            continue;
        }
        if (out.entries.contains(entry->index))
            out.problems << QStringLiteral("line %1 repeats entry %2").arg(n + 1).arg(entry->index);
        out.entries.insert(entry->index, entry->value);
        out.pilcrows.insert(entry->index, int(trimmed.count(kPilcrow)));
    }
    return out;
}

bool startsWithBlank(const QString &s)
{
    return !s.isEmpty() && s.front() == QLatin1Char(' ');
}

bool endsWithBlank(const QString &s)
{
    return !s.isEmpty() && s.back() == QLatin1Char(' ');
}

class ShippedLanguage : public ::testing::TestWithParam<QString>
{
};

TEST_P(ShippedLanguage, EveryLineTakesEffectAndTheFlagShipsBeside)
{
    const ReadFile file = readShipped(GetParam());
    EXPECT_TRUE(file.problems.isEmpty()) << file.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(QDir(kShippedFolder).filePath(GetParam() + QStringLiteral(".bmp"))));
}

TEST_P(ShippedLanguage, NamesEveryBuiltInTextAndNothingElse)
{
    const ReadFile file = readShipped(GetParam());
    const QMap<int, QString> builtin = builtinTexts();
    QStringList missing, extra;
    for (auto it = builtin.cbegin(); it != builtin.cend(); ++it) {
        if (!file.entries.contains(it.key()))
            missing << QString::number(it.key());
    }
    for (auto it = file.entries.cbegin(); it != file.entries.cend(); ++it) {
        if (!builtin.contains(it.key()))
            extra << QString::number(it.key());
    }
    EXPECT_TRUE(missing.isEmpty()) << "not translated: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(extra.isEmpty()) << "no built-in text: " << extra.join(QStringLiteral(", ")).toStdString();
}

TEST_P(ShippedLanguage, KeepsTheBlanksAndPilcrowsOfTheEnglishText)
{
    const ReadFile file = readShipped(GetParam());
    const QMap<int, QString> builtin = builtinTexts();
    for (auto it = file.entries.cbegin(); it != file.entries.cend(); ++it) {
        const QString english = builtin.value(it.key());
        const QString &text = it.value();
        const bool englishBlankEnds = startsWithBlank(english) || endsWithBlank(english);
        EXPECT_FALSE(text.isEmpty()) << "entry " << it.key();
        EXPECT_EQ(startsWithBlank(text), startsWithBlank(english)) << "entry " << it.key();
        EXPECT_EQ(endsWithBlank(text), endsWithBlank(english)) << "entry " << it.key();
        EXPECT_EQ(file.pilcrows.value(it.key()), englishBlankEnds ? 2 : 0) << "entry " << it.key();
    }
}

// The %1, %2, ... of a text (in any order: a translation may move them).
QList<int> places(const QString &text)
{
    QList<int> out;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == u'%' && text.at(i + 1).isDigit())
            out.append(text.at(i + 1).digitValue());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_P(ShippedLanguage, KeepsThePlacesOfTheValues)
{
    // A text that takes values (a file name, a line number) has each of
    // them exactly once in every language, else a value is lost or shown
    // twice.
    const ReadFile file = readShipped(GetParam());
    const QMap<int, QString> builtin = builtinTexts();
    for (auto it = file.entries.cbegin(); it != file.entries.cend(); ++it)
        EXPECT_EQ(places(it.value()), places(builtin.value(it.key())))
            << "entry " << it.key() << ": " << it.value().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguage, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });

TEST(ShippedLanguages, EnglishFileHoldsTheBuiltInTexts)
{
    const ReadFile file = readShipped(QStringLiteral("English"));
    const QMap<int, QString> builtin = builtinTexts();
    for (auto it = builtin.cbegin(); it != builtin.cend(); ++it)
        EXPECT_EQ(file.entries.value(it.key()).toStdString(), it.value().toStdString()) << "entry " << it.key();
    EXPECT_EQ(file.entries.size(), builtin.size());
}

TEST(ShippedLanguages, EveryShippedFileIsChecked)
{
    // A language added to the folder must be added to the list above, so
    // that these checks cover it.
    const QStringList shipped = QDir(kShippedFolder).entryList({QStringLiteral("*.lng")}, QDir::Files);
    for (const QString &f : shipped)
        EXPECT_TRUE(kLanguages.contains(f.chopped(4))) << f.toStdString();
    EXPECT_EQ(shipped.size(), kLanguages.size());
}

TEST(ShippedLanguages, TranslationsChangeTheWindowsTexts)
{
    // Loading a language really replaces texts: a step caption and the
    // message-box Yes and warning title differ from English in every
    // translation, and so do most texts (some, like "OK", "Index" or
    // "COB-ID", are the same words in every language).
    const StringTable english;
    const QMap<int, QString> builtin = builtinTexts();
    for (const QString &language : kLanguages.mid(1)) {
        StringTable t;
        QString name = language;
        t.loadLanguage(kShippedFolder, name);
        EXPECT_EQ(name, language);
        for (const Str id : {Str::MessageYes, Str::MessageWarningTitle})
            EXPECT_NE(t.text(id), english.text(id)) << language.toStdString() << " entry " << int(id);
        EXPECT_NE(t.text(1), english.text(1)) << language.toStdString();
        qsizetype changed = 0;
        for (auto it = builtin.cbegin(); it != builtin.cend(); ++it)
            changed += t.text(it.key()) != it.value() ? 1 : 0;
        EXPECT_GT(changed * 10, builtin.size() * 8) << language.toStdString() << ": " << changed << " changed";
    }
}

} // namespace
