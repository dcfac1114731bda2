#pragma once

#include "core/base/StringIds.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>

// Raised when a file is not well-formed XML. what() is the text in English:
// the file name, the parser's message and the position; errorText() of
// core/lang/ErrorText.h says the same in the user's language.
class XmlError : public std::runtime_error
{
public:
    // `offset` -1: the file was not read (the reason says why).
    XmlError(const QString &file, const QString &reason, qint64 offset);
    // A fault that the string table names: `said` is the reason shown in
    // a window.
    XmlError(const QString &file, const QString &reason, qint64 offset, Str said);
    QString file() const { return m_file; }
    QString reason() const { return m_reason; }
    qint64 offset() const { return m_offset; }
    QString message() const { return QString::fromStdString(what()); }
    // The string-table entry of the reason, when the table has one.
    std::optional<Str> said() const { return m_said; }

private:
    QString m_file;
    QString m_reason;
    qint64 m_offset;
    std::optional<Str> m_said;
};

namespace xml {

// The comment written after the root element of every file the system writes.
inline constexpr const char *kVersionComment = "SW_VERSION = 1.002";

// Parses bytes: decodes them by their byte-order mark or declared encoding
// (UTF-8 when there is neither) and refuses anything that is not well-formed
// XML 1.0 by throwing XmlError naming `fileName`, the reason and the byte
// offset in the file.
void parse(pugi::xml_document &doc, const QByteArray &bytes, const QString &fileName);

// Reads and parses a file; a file that cannot be read or is not well-formed
// throws XmlError. Callers test for existence themselves first.
void load(pugi::xml_document &doc, const QString &path);

// The project files' rule: a missing file stands for its defaults (false,
// `doc` untouched); anything in its place is loaded as by load() (true).
bool loadIfPresent(pugi::xml_document &doc, const QString &path);

// The same rule for a file's bytes already in memory: absent bytes stand for
// a missing file (false); present ones are parsed as by parse() (true).
bool parseIfPresent(pugi::xml_document &doc, const std::optional<QByteArray> &bytes, const QString &fileName);

// The document's first node, whatever its kind: the system's readers take it
// as the root. When a comment, a processing instruction or a document type
// declaration stands first, every element lookup below it finds nothing and
// the defaults apply. The XML declaration is not a node and never the root.
pugi::xml_node root(const pugi::xml_document &doc);

// First child element of `parent` whose name equals `name` exactly.
pugi::xml_node child(pugi::xml_node parent, const char *name);

// Text of the first child named `name`: nullopt ("missing") when there is no
// such child, or when it holds anything but plain text. An empty element
// reads as an empty text.
std::optional<QString> childText(pugi::xml_node parent, const char *name);

// Attribute text, or nullopt when the attribute is absent.
std::optional<QString> attribute(pugi::xml_node node, const char *name);

QString toQString(const char *utf8);
std::string toUtf8(const QString &text);

// A new document whose first node is an element named `rootName`, followed
// (unless told otherwise) by the version comment at document level. Returns
// the root element.
pugi::xml_node startDocument(pugi::xml_document &doc, const char *rootName, bool versionComment = true);

// Adds <name>text</name> under `parent`.
pugi::xml_node appendTextElement(pugi::xml_node parent, const char *name, const QString &text);

// Adds an attribute with the given text.
void appendAttribute(pugi::xml_node node, const char *name, const QString &text);

// Serialises the document the way every file of the system is written: UTF-8,
// no declaration, one element per line, tab indentation.
QByteArray serialize(const pugi::xml_document &doc);

} // namespace xml
