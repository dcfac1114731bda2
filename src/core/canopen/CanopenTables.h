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
// SDO Read
namespace rd {
enum Column : int {
    Number = 0,
    DeviceId,
    Index,
    SubIndex,
    NByte,
    PollTime,
    AddressB1,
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
    Number = 0,
    DeviceId,
    Index,
    SubIndex,
    NByte,
    PollTime,
    OnChange,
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
// Receive PDO
namespace rx {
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
    TimeOut,
    Mnemonic,
    ColumnCount
};
}
// Transmit PDO: the same up to the addresses, then its timing
namespace tx {
enum Column : int {
    Number = 0,
    CobId,
    AddId,
    Dimension,
    AddressB1,
    AddressB2,
    AddressB3,
    AddressB4,
    AddressB5,
    AddressB6,
    AddressB7,
    AddressB8,
    SendTime,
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
