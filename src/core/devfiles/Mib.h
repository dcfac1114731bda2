#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class Prompter;
class StringTable;

// The SNMP MIB module that describes the gateway's agent: a fixed header and
// object tree, one object per enabled row of the SNMP access table and one
// notification per enabled read row.
namespace devfiles {

// Most objects one list of the MIB holds (the SNMP editor's rows per grid).
inline constexpr int kMibListCapacity = 256;

struct MibEntry
{
    QString description; // possibly empty
    bool isInt = false;  // Type "INT" (any case)
    int row = 0;         // 1-based position of the row in its list of the file
    QString mnemonic;    // the row's free text (not part of the MIB)
};

// Raised when a row's description cannot name an object of the module.
// what() names the file, the list, the row and the description.
class MibInputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The MIB read and write lists: the enabled rows of SNMP_Trap_Read and
// SNMP_Trap_Write, in file order, at most kMibListCapacity each. The entry at
// position k - 1 is object number k of its list.
struct MibLists
{
    QList<MibEntry> read;
    QList<MibEntry> write;
};

// Fills the lists from SNMP_Trap.xml at `snmpTrapPath`. A missing file gives
// empty lists; a file that is not well-formed throws XmlError. Enabled rows
// past the capacity of a list are left out (see leftOutRows()).
MibLists Read_MIB_Lists(const QString &snmpTrapPath);

// As Read_MIB_Lists, on the file's bytes already in memory; an absent file
// reads as a missing one.
MibLists mibListsFromBytes(const std::optional<QByteArray> &snmpTrapFile);

// The names the module defines or imports whatever the table holds (the
// module's tree, the data blocks, the imported "enterprises").
QStringList mibFixedNames();

// The name of object number k (from 1) of a list in the module: its
// description, or bufferinval<k> / bufferoutval<k> when that is empty.
QString mibObjectName(const QString &description, int k, bool write);

// The name of the notification of read object number k: trapval<k>.
QString mibNotificationName(int k);

// The whole module text, every line ended by CR LF.
QByteArray mibText(const MibLists &lists);

// Throws MibInputError for the first entry whose description is not a MIB
// object name as the SNMP editor allows it (empty, or a lower-case letter
// followed by letters and digits, at most 64 characters) or names an object
// the module already has. `fileName` is used in the message.
void checkMibNames(const MibLists &lists, const QString &fileName);

// Read_MIB_Lists, checkMibNames, mibText: the module for the table at
// `snmpTrapPath`. Throws XmlError or MibInputError.
QByteArray mibForTable(const QString &snmpTrapPath);

// Writes the module to `path`, replacing the file as a whole. False with
// `error` set when the file could not be written; an existing file is then
// left as it was.
bool Write_MIB(const QString &path, const MibLists &lists, QString *error = nullptr);

// mibForTable, then the file. False with `error` set when the table file is
// not well-formed, a description cannot name an object or the MIB could not
// be written; nothing is written then.
bool writeMibFile(const QString &snmpTrapPath, const QString &path, QString *error = nullptr);

// The SNMP MIB export of step 9. `chooseFile` shows the save dialog and
// returns the chosen path, or an empty text when the user cancelled. An
// existing file is replaced only after the user answers Yes to string 1103.
// Errors are shown through `prompter`. True when the file was written.
bool Build_MIB(const QString &snmpTrapPath, const StringTable &strings, Prompter &prompter,
               const std::function<QString()> &chooseFile);

} // namespace devfiles
