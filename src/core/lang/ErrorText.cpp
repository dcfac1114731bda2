/*
 * Turns a failed operation's exception into text for the user. An XmlError is rendered through the
 * string table in its language; any other exception gives its what() unchanged.
 */
#include "core/lang/ErrorText.h"

#include "core/base/Xml.h"
#include "core/lang/StringTable.h"
#include "core/lang/TableText.h"

namespace {

// With a negative offset, the message is just "file: reason". Otherwise the reason comes from the
// table when said() is set, and it goes into XmlNotValid along with the file and the offset.
QString xmlErrorText(const XmlError &e, const StringTable &strings)
{
    if (e.offset() < 0)
        return QStringLiteral("%1: %2").arg(e.file(), e.reason());
    const QString reason = e.said() ? strings.text(*e.said()) : e.reason();
    return TableText{Str::XmlNotValid, {e.file(), reason, QString::number(e.offset())}}.in(strings);
}

} // namespace

QString errorText(const std::exception &e, const StringTable &strings)
{
    if (const auto *xmlError = dynamic_cast<const XmlError *>(&e))
        return xmlErrorText(*xmlError, strings);
    return QString::fromStdString(e.what());
}
