#pragma once

#include "core/tables/TableSchema.h"

// The five CANopen tables: grids, file layout, window texts and checks.
// Each schema lives for the whole run.
namespace canopen {

// The columns of each list, in the order of its layout; column 0 holds the
// row number. A row check, a cross check or a reader that looks at one
// column names it here.

// Both lists of the SDO server table (SDO in Read, SDO in Write).
namespace sdoserver {
enum Column : int {
    Number = 0,
    Index,
    SubIndex,
    NByte,
    AddressB1, // ... AddressB4: AddressB1 + k is byte k + 1
    AddressB2,
    AddressB3,
    AddressB4,
    Mnemonic,
    ColumnCount
};
}

namespace sdoclient {
// Both SDO client lists, up to the poll time
enum Column : int {
    Number = 0,
    DeviceId,
    Index,
    SubIndex,
    NByte,
    PollTime,
};
// SDO Read: the addresses follow
namespace rd {
enum Column : int {
    AddressB1 = PollTime + 1,
    AddressB2,
    AddressB3,
    AddressB4,
    Mnemonic,
    ColumnCount
};
}
// SDO Write: On_Change stands before the addresses
namespace wr {
enum Column : int {
    OnChange = PollTime + 1,
    AddressB1,
    AddressB2,
    AddressB3,
    AddressB4,
    Mnemonic,
    ColumnCount
};
}
} // namespace sdoclient

namespace pdo {
// Both PDO lists, up to the last address
enum Column : int {
    Number = 0,
    CobId,
    AddId,
    Dimension,
    AddressB1, // ... AddressB8: AddressB1 + k is byte k + 1
    AddressB2,
    AddressB3,
    AddressB4,
    AddressB5,
    AddressB6,
    AddressB7,
    AddressB8,
};
// Receive PDO: its time-out follows
namespace rx {
enum Column : int {
    TimeOut = AddressB8 + 1,
    Mnemonic,
    ColumnCount
};
}
// Transmit PDO: its timing follows
namespace tx {
enum Column : int {
    SendTime = AddressB8 + 1,
    OnChange,
    EnableSync,
    NumSync,
    Mnemonic,
    ColumnCount
};
}
} // namespace pdo

namespace nodeguard {
enum Column : int {
    Number = 0,
    NodeId,
    GuardTime,
    LifeTimeFactor,
    Mnemonic,
    ColumnCount
};
}

namespace restart {
enum Column : int {
    NodeId = 0, // the row number: one row per CANopen node ID
    EnableRestart,
    Mnemonic,
    ColumnCount
};
}

const TableSchema &sdoServerSchema(); // SDO_Server_CANopen.xml (step 3)
const TableSchema &sdoClientSchema(); // SDO_Client_CANopen.xml (step 4)
const TableSchema &pdoSchema();       // PDO_CANopen.xml (step 5)
const TableSchema &nodeGuardSchema(); // NodeGuard.xml (step 6)
const TableSchema &restartSchema();   // ReStart_CANopen.xml (step 7)

} // namespace canopen
