#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class StringTable;

// What a project made from a pair of bank images could not take back from
// them, one note per kind: said in the files' own names on the command line
// (englishText) and in the windows' words in New Configuration (windowText).
namespace compiler {

struct LossNote
{
    enum class Kind {
        Mnemonics,        // no Mnemonic cell is in the images
        Numbers,          // values come back, not the text typed
        AgentSettings,    // the SNMP agent settings and a few more are not in the images
        GatewayOff,       // the default gateway is off: its address is not in the images
        PortKept,         // `value`: a service port other than the usual one
        RestartRows,      // only which rows restart
        SyncRows,         // `rows`: transmit PDOs sent on SYNC lose Send_Time and On_Change
        DisabledSnmpRows, // disabled SNMP rows are not in the images
        CutTexts,         // `rows` (read), `writeRows`: SNMP texts that fill their field
        Substituted,      // bytes XML cannot hold came back as U+0100..U+019F
        BeyondEditor,     // `file` `element` holds `value` rows; its editor shows `limit`
    };
    Kind kind = Kind::Mnemonics;
    int value = 0;
    int limit = 0;
    QList<int> rows;
    QList<int> writeRows;
    QString file;
    QString element;
};

// The line tessel-cli decompile prints for `note`.
QString englishText(const LossNote &note);
QStringList englishTexts(const QList<LossNote> &notes);

// The note in the words of the windows, in the language of `strings`: the
// steps by their window titles, the lists by their tabs, no file or element
// names.
QString windowText(const LossNote &note, const StringTable &strings);
QStringList windowTexts(const QList<LossNote> &notes, const StringTable &strings);

} // namespace compiler
