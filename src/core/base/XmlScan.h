#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

// A fast single pass over valid UTF-8 that checks the XML 1.0 rules for the
// plain documents the system reads and writes. It says "unsure" for what it
// leaves to the full checker (a document type declaration, names with
// colons or beyond ASCII, unusual declarations): the full checker is exact
// but far slower, so it runs only then or to explain a fault.
namespace xml::scan {

enum class Verdict { WellFormed, Fault, Unsure };

struct Result
{
    Verdict verdict = Verdict::WellFormed;
    qsizetype offset = 0; // where the scan stopped, in the bytes given
    QString reason;       // for Fault
    bool innerInstruction = false; // a processing instruction inside the root element
};

// Where a direct child of the root element stands in the bytes scanned.
struct ChildSpan
{
    QByteArrayView name;
    qsizetype start = 0;        // its '<'
    qsizetype contentStart = 0; // after its start tag (an empty-element tag: after the tag)
    qsizetype contentEnd = 0;   // its end tag's '<' (an empty-element tag: contentStart)
    qsizetype end = 0;          // after its end tag
    bool empty = false;         // written as <name/>
};

// The root element's direct children in document order, and where its end
// tag starts (-1: none, the root being an empty-element tag).
struct RootLayout
{
    std::vector<ChildSpan> children;
    qsizetype rootClose = -1;
};

// With `layout`, the scan also notes where the root's children stand, as far
// as it went: complete when the verdict is WellFormed.
Result scan(QByteArrayView utf8, RootLayout *layout = nullptr);

} // namespace xml::scan
