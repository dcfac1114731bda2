#include "ui/widgets/QtTranslations.h"

#include "core/lang/StringTable.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace {

// Texts of Qt's file dialog that Qt 6's own translations of French,
// Italian and Spanish lack (they were moved to a new context), and the
// string-table entries that give them.
struct FallbackText
{
    const char *context;
    const char *source;
    Str text;
};
constexpr FallbackText kFallbacks[] = {
    {"QAbstractFileIconProvider", "Folder", Str::QtFolder},
    {"QAbstractFileIconProvider", "File Folder", Str::QtFolder},
    {"QAbstractFileIconProvider", "Drive", Str::QtDrive},
    {"QAbstractFileIconProvider", "Shortcut", Str::QtShortcut},
    {"QAbstractFileIconProvider", "Alias", Str::QtShortcut},
    {"QAbstractFileIconProvider", "Unknown", Str::QtUnknown},
    {"QAbstractFileIconProvider", "File", Str::QtFile},
};

// Asked after Qt's own translation: it answers only what that one left
// open, and only where the string table says something else than Qt's
// English text. It keeps its texts: the string table may go first.
class FallbackTranslator : public QTranslator
{
public:
    explicit FallbackTranslator(const StringTable &strings)
    {
        for (const FallbackText &f : kFallbacks) {
            const QString text = qtFallbackText(strings, f.context, f.source);
            if (!text.isEmpty())
                m_texts.insert(key(f.context, f.source), text);
        }
    }

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return context && source && !m_texts.isEmpty() ? m_texts.value(key(context, source)) : QString();
    }

    bool isEmpty() const override { return m_texts.isEmpty(); }

private:
    static QByteArray key(const char *context, const char *source)
    {
        return QByteArray(context) + '\x04' + source;
    }

    QHash<QByteArray, QString> m_texts;
};

} // namespace

QString qtLocaleOfLanguage(const QString &languageName)
{
    static const struct
    {
        const char *name;
        const char *locale;
    } kLocales[] = {{"Deutsch", "de"}, {"Francais", "fr"}, {"Italiano", "it"}, {"Espanol", "es"}};
    for (const auto &l : kLocales)
        if (languageName.compare(QLatin1String(l.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(l.locale);
    return QString();
}

QString qtFallbackText(const StringTable &strings, const char *context, const char *source)
{
    for (const FallbackText &f : kFallbacks) {
        if (std::strcmp(f.context, context) != 0 || std::strcmp(f.source, source) != 0)
            continue;
        const QString text = strings.text(f.text);
        return text.trimmed().isEmpty() || text == QLatin1String(source) ? QString() : text;
    }
    return QString();
}

bool installQtTranslations(const QString &languageName, const StringTable *strings)
{
    static QTranslator *installed = nullptr;
    static QTranslator *fallback = nullptr;
    for (QTranslator **t : {&installed, &fallback}) {
        if (*t) {
            QCoreApplication::removeTranslator(*t);
            delete *t;
            *t = nullptr;
        }
    }
    const QString locale = qtLocaleOfLanguage(languageName);
    QLocale::setDefault(locale.isEmpty() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(locale));
    // Installed first, so that Qt's own translation is asked before it.
    if (strings) {
        fallback = new FallbackTranslator(*strings);
        QCoreApplication::installTranslator(fallback);
    }
    if (locale.isEmpty())
        return false;
    auto *translator = new QTranslator;
    if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
