/*
 * Checks how MessageBoxPrompter builds and runs its boxes. For each kind it checks the icon, title
 * and buttons, using both the built-in English texts and a StringTable fed a German translation.
 * It also checks that the table is read when a box is made, not when it is attached, and that
 * askYesNo returns true only for Yes. Finally, every shipped language must give Alt-letter
 * mnemonics for Yes and No, with a distinct key per button. Each parameterized suite pairs a case
 * struct with PrintTo and a name generator, so failures and test names show the case's name.
 */
#include "UiTestSupport.h"
#include "core/lang/StringTable.h"
#include "ui/widgets/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Kind = MessageBoxPrompter::Kind;

// One expected box per kind: its icon, its English and translated titles, and the exact set of
// standard buttons it must carry.
struct BoxCase
{
    const char *name;
    Kind kind;
    QMessageBox::Icon icon;
    const char16_t *englishTitle;
    const char16_t *translatedTitle;
    QList<QMessageBox::StandardButton> buttons;
};

// gtest calls this overload to show a parameter in failure output; only the case name is printed.
void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.name;
}

// A translation of the titles and buttons, as a language file gives it.
const char16_t *const kTranslation = u"STR2034 = Fehler\r\nSTR2035 = Warnung\r\nSTR2036 = Bestätigung\r\n"
                                     u"STR2037 = Ja\r\nSTR2038 = Nein\r\nSTR2039 = Gut\r\nSTR12 = Hinweis\r\n";

// Yes and No have their own labels; any other button is expected to read OK or its translation.
// The ampersand marks the mnemonic letter, e.g. &Ja gives Alt+J.
QString buttonText(Kind kind, QMessageBox::StandardButton b, bool translated)
{
    if (b == QMessageBox::Yes)
        return translated ? QStringLiteral("&Ja") : QStringLiteral("&Yes");
    if (b == QMessageBox::No)
        return translated ? QStringLiteral("&Nein") : QStringLiteral("&No");
    Q_UNUSED(kind);
    return translated ? QStringLiteral("&Gut") : QStringLiteral("&OK");
}

class MessageBoxText : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(MessageBoxText, TitleAndButtonsFollowTheStringTable)
{
    const BoxCase c = GetParam();
    // Each pass builds a fresh table and prompter, so the translated pass cannot leak into the
    // English one.
    for (const bool translated : {false, true}) {
        StringTable strings;
        if (translated)
            strings.applyLanguageText(QString::fromUtf16(kTranslation));
        MessageBoxPrompter prompter;
        prompter.setStrings(&strings);
        const std::unique_ptr<QMessageBox> box = prompter.makeBox(c.kind, QStringLiteral("text"));
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), QString::fromUtf16(translated ? c.translatedTitle : c.englishTitle));
        EXPECT_EQ(box->text(), QStringLiteral("text"));
        // Comparing the counts first rules out buttons beyond those listed in the case.
        ASSERT_EQ(box->buttons().size(), c.buttons.size());
        for (QMessageBox::StandardButton b : c.buttons) {
            ASSERT_NE(box->button(b), nullptr);
            EXPECT_EQ(box->button(b)->text(), buttonText(c.kind, b, translated)) << "translated " << translated;
        }
    }
}

// Cases are named by their name field, so a test reads e.g.
// Kinds/MessageBoxText.question/question.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageBoxText,
    ::testing::Values(
        BoxCase{"error", Kind::Error, QMessageBox::Critical, u"Error", u"Fehler", {QMessageBox::Ok}},
        BoxCase{"warning", Kind::Warning, QMessageBox::Warning, u"Warning", u"Warnung", {QMessageBox::Ok}},
        BoxCase{"information", Kind::Information, QMessageBox::Information, u"Information", u"Hinweis",
                {QMessageBox::Ok}},
        BoxCase{"question", Kind::Question, QMessageBox::Question, u"Confirm", u"Bestätigung",
                {QMessageBox::Yes, QMessageBox::No}}),
    [](const ::testing::TestParamInfo<BoxCase> &info) { return std::string(info.param.name); });

// With no setStrings call at all, the prompter must fall back to its built-in English texts.
TEST(MessageBoxPrompter, WithoutATableTheBuiltInTextsServe)
{
    MessageBoxPrompter prompter;
    const std::unique_ptr<QMessageBox> box = prompter.makeBox(Kind::Question, QStringLiteral("?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("&No"));
}

TEST(MessageBoxPrompter, TheTableIsReadWhenTheBoxIsShown)
{
    // A language change after the prompter was set up still reaches the boxes.
    StringTable strings;
    MessageBoxPrompter prompter;
    prompter.setStrings(&strings);
    // The translation is applied after setStrings. A prompter that copied the texts when the table
    // was attached would still show English here.
    strings.applyLanguageText(QString::fromUtf16(kTranslation));
    const std::unique_ptr<QMessageBox> box = prompter.makeBox(Kind::Error, QStringLiteral("x"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Fehler"));
    EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("&Gut"));
}

struct AnswerCase
{
    const char *name;
    // NoButton is never clicked; the handler sends Escape instead.
    QMessageBox::StandardButton pressed; // NoButton: closed with Escape
    bool expected;
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.name;
}

class AskYesNo : public ::testing::TestWithParam<AnswerCase>
{
};

TEST_P(AskYesNo, OnlyYesIsYes)
{
    const AnswerCase c = GetParam();
    StringTable strings;
    strings.applyLanguageText(QString::fromUtf16(kTranslation));
    MessageBoxPrompter prompter;
    prompter.setStrings(&strings);
    QString seenYes;
    // The handler runs when the box opened by askYesNo becomes the next modal window. It records
    // the Yes label to prove the translation reached the shown box, then answers.
    testsupport::onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        seenYes = box->button(QMessageBox::Yes)->text();
        if (c.pressed == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(c.pressed)->click();
    });
    // askYesNo blocks until the handler above closes the box; Escape and No must both give false.
    EXPECT_EQ(prompter.askYesNo(QStringLiteral("Sure?")), c.expected);
    EXPECT_EQ(seenYes, QStringLiteral("&Ja"));
}

INSTANTIATE_TEST_SUITE_P(Answers, AskYesNo,
                         ::testing::Values(AnswerCase{"yes", QMessageBox::Yes, true},
                                           AnswerCase{"no", QMessageBox::No, false},
                                           AnswerCase{"escape", QMessageBox::NoButton, false}),
                         [](const ::testing::TestParamInfo<AnswerCase> &info) {
                             return std::string(info.param.name);
                         });

// Alt+letter answers a question in every shipped language.
struct MnemonicCase
{
    // PrintTo and the name generator test the first character, so the empty string selects the
    // built-in texts and is reported as builtin.
    const char *language; // file name without .lng; "" = the built-in texts
    Qt::Key yes;
    Qt::Key no;
};

void PrintTo(const MnemonicCase &c, std::ostream *os)
{
    *os << (*c.language ? c.language : "builtin");
}

class MessageBoxMnemonics : public ::testing::TestWithParam<MnemonicCase>
{
};

TEST_P(MessageBoxMnemonics, AltLetterAnswers)
{
    const MnemonicCase c = GetParam();
    StringTable strings;
    // A non-empty name loads the shipped .lng file from the build tree; reason carries the cause
    // when loading fails.
    if (*c.language) {
        const QString path = QStringLiteral(TESSEL_BINARY_DIR "/share/tessel/LANGUAGE/%1.lng")
                                 .arg(QString::fromLatin1(c.language));
        QString reason;
        ASSERT_TRUE(strings.applyLanguageFile(path, &reason)) << reason.toStdString();
    }
    MessageBoxPrompter prompter;
    prompter.setStrings(&strings);
    // Each language is tried twice: its yes key must give true and its no key false.
    for (const auto &[key, expected] : {std::pair{c.yes, true}, std::pair{c.no, false}}) {
        bool pressed = false;
        // The structured bindings are copied into named captures, since structured bindings cannot
        // be captured directly before C++20.
        testsupport::onNextModal([&, key = key, expected = expected](QWidget *w) {
            // Waiting for the box to become active makes sure the key event reaches it; pressed
            // records whether it did.
            pressed = QTest::qWaitForWindowActive(w);
            QTest::keyClick(w, key, Qt::AltModifier);
            // The wait lets the click animation finish, so a matching key has closed the box
            // before the visibility check.
            QTest::qWait(400); // the button's click animation
            // The key did nothing: end the box with the other answer.
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->button(expected ? QMessageBox::No : QMessageBox::Yes)->click();
        });
        const bool answer = prompter.askYesNo(QStringLiteral("Sure?"));
        EXPECT_TRUE(pressed);
        EXPECT_EQ(answer, expected) << "key " << QKeySequence(key).toString().toStdString();
    }
    // Every button of a box has its own key.
    for (const Kind kind : {Kind::Question, Kind::Error}) {
        const std::unique_ptr<QMessageBox> box = prompter.makeBox(kind, QStringLiteral("x"));
        QSet<QString> keys;
        for (QAbstractButton *b : box->buttons()) {
            EXPECT_FALSE(b->shortcut().isEmpty()) << b->text().toStdString();
            keys.insert(b->shortcut().toString());
        }
        // The set holds each shortcut once, so its size equals the button count only if no two
        // buttons share a key.
        EXPECT_EQ(keys.size(), box->buttons().size());
    }
}

// Expected letters: Y/N built in, J/N for Deutsch, O/N for Francais, S/N for Espanol and Italiano.
INSTANTIATE_TEST_SUITE_P(Languages, MessageBoxMnemonics,
                         ::testing::Values(MnemonicCase{"", Qt::Key_Y, Qt::Key_N},
                                           MnemonicCase{"Deutsch", Qt::Key_J, Qt::Key_N},
                                           MnemonicCase{"Francais", Qt::Key_O, Qt::Key_N},
                                           MnemonicCase{"Espanol", Qt::Key_S, Qt::Key_N},
                                           MnemonicCase{"Italiano", Qt::Key_S, Qt::Key_N}),
                         [](const ::testing::TestParamInfo<MnemonicCase> &info) {
                             return std::string(*info.param.language ? info.param.language : "builtin");
                         });

} // namespace
