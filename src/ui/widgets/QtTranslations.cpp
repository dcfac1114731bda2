#include "ui/widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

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

bool installQtTranslations(const QString &languageName)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString locale = qtLocaleOfLanguage(languageName);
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
