#pragma once

#include <QList>

class QAbstractButton;

// Gives each button an Alt+letter key, in the order given: a text that a
// translation already marks with '&' keeps its key, the others take their
// first letter that no earlier button uses ("&Yes" / "&No", "&Ja" /
// "&Nein", "&OK" / "&Annuler"). A text with no free letter stays without
// one. Call it again after the texts were set anew.
void giveMnemonics(const QList<QAbstractButton *> &buttons);
