#include "core/base/Xml.h"

#include "core/base/XmlInput.h"
#include "core/base/InputFile.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <sstream>

XmlError::XmlError(const QString &file, const QString &reason, qint64 offset)
    : std::runtime_error(
          (offset >= 0 ? QStringLiteral("%1: not a valid XML file (%2 at byte %3)")
                             .arg(file, reason)
                             .arg(offset)
                       : QStringLiteral("%1: %2").arg(file, reason))
              .toStdString())
    , m_file(file)
    , m_reason(reason)
    , m_offset(offset)
{
}

XmlError::XmlError(const QString &file, const QString &reason, qint64 offset, Str said)
    : XmlError(file, reason, offset)
{
    m_said = said;
}

namespace xml {

namespace {

// Processing instructions are kept only before the root, where they take the
// root's place like a comment does; inside it they are dropped as before.
void dropInnerInstructions(pugi::xml_node node)
{
    for (pugi::xml_node n = node.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n.type() == pugi::node_pi)
            node.remove_child(n);
        else if (n.type() == pugi::node_element)
            dropInnerInstructions(n);
        n = next;
    }
}

// The parser's fault as the windows name it.
Str parserFault(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_bad_start_element:
    case pugi::status_bad_attribute:
        return Str::XmlBadStartTag;
    case pugi::status_bad_end_element:
    case pugi::status_end_element_mismatch:
        return Str::XmlBadEndTag;
    case pugi::status_no_document_element:
        return Str::XmlNoRoot;
    default:
        return Str::XmlBadMarkup;
    }
}

} // namespace

void parse(pugi::xml_document &doc, const QByteArray &bytes, const QString &fileName)
{
    // The bytes are decoded and checked against the rules of XML first: the
    // DOM parser below is lenient and would read a broken file as if whole.
    DecodedInput input;
    if (const std::optional<InputFault> fault = decodeAndCheck(bytes, input))
        throw XmlError(fileName, fault->reason, fault->offset,
                       fault->markup ? Str::XmlBadMarkup : Str::XmlBadCharacter);

    // Comments, processing instructions and a document type declaration are
    // kept, so that whichever of them stands first is seen as the root. The
    // XML declaration is not a node and is read through. An element whose
    // only content is blanks keeps them: values are read back exactly as
    // they were typed.
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype
                           | pugi::parse_ws_pcdata_single;
    const QByteArray &utf8 = input.utf8();
    const pugi::xml_parse_result result =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), options, pugi::encoding_utf8);
    if (!result)
        throw XmlError(fileName, QString::fromLatin1(result.description()), input.fileOffset(result.offset),
                       parserFault(result.status));
    if (input.hasInnerInstruction())
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element)
                dropInnerInstructions(n);
}

void load(pugi::xml_document &doc, const QString &path)
{
    QString why;
    const std::optional<QByteArray> bytes = input::readFile(path, input::kXmlFileLimit, &why);
    if (!bytes)
        throw XmlError(path, why, -1);
    parse(doc, *bytes, path);
}

bool loadIfPresent(pugi::xml_document &doc, const QString &path)
{
    if (!input::entryExists(path))
        return false;
    load(doc, path);
    return true;
}

bool parseIfPresent(pugi::xml_document &doc, const std::optional<QByteArray> &bytes, const QString &fileName)
{
    if (!bytes)
        return false;
    parse(doc, *bytes, fileName);
    return true;
}

pugi::xml_node root(const pugi::xml_document &doc)
{
    return doc.first_child();
}

pugi::xml_node child(pugi::xml_node parent, const char *name)
{
    if (parent.type() != pugi::node_element)
        return {};
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0)
            return n;
    return {};
}

std::optional<QString> childText(pugi::xml_node parent, const char *name)
{
    const pugi::xml_node element = child(parent, name);
    if (!element)
        return std::nullopt;
    QString text;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            text += toQString(n.value());
        else
            return std::nullopt;
    }
    return text;
}

std::optional<QString> attribute(pugi::xml_node node, const char *name)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return std::nullopt;
    return toQString(a.value());
}

QString toQString(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

pugi::xml_node startDocument(pugi::xml_document &doc, const char *rootName, bool versionComment)
{
    doc.reset();
    pugi::xml_node r = doc.append_child(rootName);
    if (versionComment)
        doc.append_child(pugi::node_comment).set_value(kVersionComment);
    return r;
}

pugi::xml_node appendTextElement(pugi::xml_node parent, const char *name, const QString &text)
{
    pugi::xml_node e = parent.append_child(name);
    if (!text.isEmpty())
        e.append_child(pugi::node_pcdata).set_value(toUtf8(text).c_str());
    return e;
}

void appendAttribute(pugi::xml_node node, const char *name, const QString &text)
{
    node.append_attribute(name).set_value(toUtf8(text).c_str());
}

QByteArray serialize(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace xml
