/*
 * Reads a dotted IPv4 text into four octets and checks names against an ASCII letter-and-digit
 * rule; both return true on failure.
 */
#include "core/base/ValueHelpers.h"

#include "core/base/WholeNumber.h"

bool Str_To_IP(const QString &text, int &o1, int &o2, int &o3, int &o4)
{
    if (text.isEmpty())
        return true;
    int *octets[4] = {&o1, &o2, &o3, &o4};
    QString rest = text;
    bool error = false;
    for (int i = 0; i < 4; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Parts before the fourth stop at the next dot, or are empty when no dot is left; the
        // fourth takes all that remains, so "1.2.3.4.5" gives it "4.5".
        const QString part = i == 3 ? rest : (dot < 0 ? QString() : rest.left(dot));
        const std::optional<qint32> v = readWholeNumber(part);
        if (v && *v >= 0 && *v <= 255) {
            *octets[i] = *v;
        } else {
            *octets[i] = 0;
            error = true;
        }
        if (dot >= 0)
            rest = rest.mid(dot + 1);
    }
    return error;
}

bool Check_Alnum_Name(const QString &text, int mode)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool lower = c >= u'a' && c <= u'z';
        const bool upper = c >= u'A' && c <= u'Z';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(lower || upper || digit))
            return true;
        // Mode 1 checks only index 0, so "a1B" passes and "1ab" fails.
        if (mode == 1 && i == 0 && !lower)
            return true;
    }
    return false;
}
