#pragma once

#include <QByteArrayView>
#include <QString>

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

Result scan(QByteArrayView utf8);

} // namespace xml::scan
