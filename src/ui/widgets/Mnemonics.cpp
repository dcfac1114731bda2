/*
 * Assigns Alt keys in two passes: the first collects the lower-cased letter after each existing
 * '&', and the second gives every unmarked button its first letter or digit that no other button
 * holds.
 */
#include "ui/widgets/Mnemonics.h"

#include <QAbstractButton>
#include <QSet>

void giveMnemonics(const QList<QAbstractButton *> &buttons)
{
    QSet<QChar> taken;
    for (QAbstractButton *b : buttons) {
        const QString t = b->text();
        const qsizetype amp = t.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < t.size())
            taken.insert(t.at(amp + 1).toLower());
    }
    for (QAbstractButton *b : buttons) {
        QString t = b->text();
        if (t.contains(QLatin1Char('&')))
            continue;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t.at(i).toLower();
            if (!c.isLetterOrNumber() || taken.contains(c))
                continue;
            taken.insert(c);
            b->setText(t.insert(i, QLatin1Char('&')));
            break;
        }
    }
}
