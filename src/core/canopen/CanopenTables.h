#pragma once

#include "core/tables/TableSchema.h"

// The five CANopen tables: grids, file layout, window texts and checks.
// Each schema lives for the whole run.
namespace canopen {

const TableSchema &sdoServerSchema(); // SDO_Server_CANopen.xml (step 3)
const TableSchema &sdoClientSchema(); // SDO_Client_CANopen.xml (step 4)
const TableSchema &pdoSchema();       // PDO_CANopen.xml (step 5)
const TableSchema &nodeGuardSchema(); // NodeGuard.xml (step 6)
const TableSchema &restartSchema();   // ReStart_CANopen.xml (step 7)

} // namespace canopen
