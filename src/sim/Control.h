#pragma once

#include "sim/DataAreas.h"
#include "sim/Event.h"

#include <QList>
#include <QString>
#include <functional>

namespace sim {

// The control lines, one command a line:
//   set input|output OFFSET HEX...   writes bytes          -> "ok"
//   get input|output OFFSET COUNT    reads bytes           -> "input 0: 01 02"
//   trap K                           notification of read object K -> "ok"
//   help                             the commands          -> "commands: ..."
//   quit                             ends the simulation
// OFFSET and COUNT are decimal or 0x-hexadecimal; HEX is one or more bytes in
// hexadecimal, as separate words ("01 a0") or run together ("01a0"). A wrong
// line answers "error: ..." and changes nothing. Empty lines are ignored.
class Control
{
public:
    using TrapFunction = std::function<bool(int k, QString *error)>;
    Control(DataAreas &areas, TrapFunction trap);

    struct Result
    {
        QList<Event> lines; // the answer (none for an empty line or quit)
        bool quit = false;
    };
    Result execute(const QString &line);

private:
    Result set(const QStringList &words);
    Result get(const QStringList &words);
    Result trap(const QStringList &words);

    DataAreas &m_areas;
    TrapFunction m_trap;
};

// Answer lines.
Event okAnswer();
Event errorAnswer(const QString &message);

} // namespace sim
