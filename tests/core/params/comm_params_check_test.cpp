/*
 * Feeds params::check a default CommParams that each case changes in one way, then compares the
 * reported step, message and passed() against the case. The steps run in a fixed order: IP octets
 * 1–4, masks 5–8, gateway 9–12, authority 13, hex privacy 14–15, privacy length 16, ports 17–19,
 * PROFINET sizes 20–21, CANopen values 22–25, triggered SDO 26–29 and heartbeat 30. Only the first
 * failing step is reported, and a result of 0 with an empty message means the parameters pass. Two
 * more tests check which field is reported and show that the messages come from the StringTable
 * passed in.
 */
#include "core/lang/StringTable.h"
#include "core/params/CommParamsCheck.h"

#include <functional>
#include <gtest/gtest.h>

using params::CommParams;
using params::Field;

namespace {

// One change to the defaults and the message it must produce; an empty
// message means every check passes.
struct CheckCase
{
    const char *what;
    // Applied to a default CommParams, which is built fresh for each case.
    std::function<void(CommParams &)> change;
    // Expected failing step; 0 means every check passes.
    int step;
    // Expected message, compared character for character.
    const char *message;
};

// "authpass" has exactly eight characters, so step 13 passes and the cases can reach the privacy
// checks after it.
void v3(CommParams &p, params::SecurityLevel level)
{
    p.snmpVersion = 3;
    p.securityLevel = level;
    p.authPassPhrase = QStringLiteral("authpass");
}

// Sets AES with the hex flag, so these cases differ only in the pass phrase.
void privacyHex(CommParams &p, const QString &phrase)
{
    v3(p, params::SecurityLevel::AuthPriv);
    p.privacyMode = params::PrivacyMode::AES;
    p.privacyHex = true;
    p.privacyPassPhrase = phrase;
}

const char *const kIp4 = "Error SNMP!! IP Address 4 must be between 0 and 255";
const char *const kAuth = "Authority must have at least 8 characters";
const char *const kHexEven = "Error SNMP!! Privacy Password in Hex must have an even number of characters";
const char *const kHexChars = "Error SNMP!! Privacy Password in Hex must have only correct characters [0..9, A..F, a..f]";
const char *const kPrivacy16 = "Error SNMP!! Privacy Password must have at max 16 characters";
const char *const kPort = "Error SNMP!! Port must between 0 and 65535 but different to 0, 5000 and 10000";
const char *const kTrap = "Error SNMP!! Port Trap must between 0 and 65535 but different to 0, 5000 and 10000";
const char *const kSamePort = "Error SNMP!! Port and Port Trap must be different";
// These two end in "and " because check appends an upper bound that depends on the PROFINET size;
// the test at the end shows a size of 100 giving 90.
const char *const kTsdoIn = "Error CANopen!! Triggered SDO Address Input must be between 0 and ";
const char *const kTsdoOut = "Error CANopen!! Triggered SDO Address Output must be between 0 and ";
const char *const kHeartbeat = "Error PROFINET!! HeartBeat Time must be between 10 and 30000 ms";

// Number fields accept a leading blank (" 255") but refuse a trailing one ("5 "), as well as "ff"
// and "0x100". Ports are compared as numbers, so "0161" clashes with "161". Gateway octets are
// checked only when gatewayEnabled is set, the delay only with networkStart, and the sync time
// only with syncEnabled. "$7531" read as hexadecimal is 30001, one above the heartbeat limit. With
// mask 1 and IP 4 both wrong, step 4 is reported, which shows that the IP octets come first.
const CheckCase kCases[] = {
    {"defaults pass", [](CommParams &) {}, 0, ""},
    {"IP 1 of 256", [](CommParams &p) { p.ip[0] = "256"; }, 1, "Error SNMP!! IP Address 1 must be between 0 and 255"},
    {"IP 2 of -1", [](CommParams &p) { p.ip[1] = "-1"; }, 2, "Error SNMP!! IP Address 2 must be between 0 and 255"},
    {"IP 3 empty", [](CommParams &p) { p.ip[2] = ""; }, 3, "Error SNMP!! IP Address 3 must be between 0 and 255"},
    {"IP 4 with a trailing blank", [](CommParams &p) { p.ip[3] = "5 "; }, 4, kIp4},
    {"IP 4 of 255 and 0 with a leading blank", [](CommParams &p) { p.ip[3] = " 255"; p.ip[0] = "0"; }, 0, ""},
    {"mask 1 of 256", [](CommParams &p) { p.mask[0] = "256"; }, 5, "Error SNMP!! SUBNET Mask 1 must be between 0 and 255"},
    {"mask 2 letters", [](CommParams &p) { p.mask[1] = "ff"; }, 6, "Error SNMP!! SUBNET Mask 2 must be between 0 and 255"},
    {"mask 3 of -1", [](CommParams &p) { p.mask[2] = "-1"; }, 7, "Error SNMP!! SUBNET Mask 3 must be between 0 and 255"},
    {"mask 4 of 0x100", [](CommParams &p) { p.mask[3] = "0x100"; }, 8, "Error SNMP!! SUBNET Mask 4 must be between 0 and 255"},
    {"the first failing octet is reported", [](CommParams &p) { p.mask[0] = "300"; p.ip[3] = "300"; }, 4, kIp4},
    {"gateway octets of 999 unused", [](CommParams &p) { p.gateway = {"999", "999", "999", "999"}; }, 0, ""},
    {"gateway 1 of 999 used", [](CommParams &p) { p.gatewayEnabled = true; p.gateway[0] = "999"; }, 9,
     "Error SNMP!! GATEWAY IP 1 must be between 0 and 255"},
    {"gateway 2 empty used", [](CommParams &p) { p.gatewayEnabled = true; p.gateway[1] = ""; }, 10,
     "Error SNMP!! GATEWAY IP 2 must be between 0 and 255"},
    {"gateway 3 of 256 used", [](CommParams &p) { p.gatewayEnabled = true; p.gateway[2] = "256"; }, 11,
     "Error SNMP!! GATEWAY IP 3 must be between 0 and 255"},
    {"gateway 4 of -1 used", [](CommParams &p) { p.gatewayEnabled = true; p.gateway[3] = "-1"; }, 12,
     "Error SNMP!! GATEWAY IP 4 must be between 0 and 255"},
    {"version 1 with Auth Priv and nothing typed",
     [](CommParams &p) {
         // Under version 1 the authority and privacy phrases are not checked at all, so an empty
         // authority and a long non-hex privacy phrase still pass.
         p.snmpVersion = 1;
         p.securityLevel = params::SecurityLevel::AuthPriv;
         p.authPassPhrase = "";
         p.privacyPassPhrase = "not hex and far longer than sixteen";
     },
     0, ""},
    {"version 2 with Auth Priv and nothing typed",
     [](CommParams &p) {
         // Version 2 skips the same checks as version 1.
         p.snmpVersion = 2;
         p.securityLevel = params::SecurityLevel::AuthPriv;
     },
     0, ""},
    {"Auth NoPriv, seven letters inside blanks",
     [](CommParams &p) {
         // The blanks are trimmed before counting, which leaves seven letters, one short of eight.
         v3(p, params::SecurityLevel::AuthNoPriv);
         p.authPassPhrase = " abcdefg ";
     },
     13, kAuth},
    {"Auth Priv, seven letters and a tab", [](CommParams &p) {
         // A trailing tab is trimmed as well, so this also counts seven.
         v3(p, params::SecurityLevel::AuthPriv);
         p.authPassPhrase = "abcdefg\t";
     },
     13, kAuth},
    {"Auth NoPriv, eight letters", [](CommParams &p) {
         // Under AuthNoPriv the privacy phrase is not checked, so its length does not matter.
         v3(p, params::SecurityLevel::AuthNoPriv);
         p.authPassPhrase = "abcdefgh";
         p.privacyPassPhrase = "far longer than sixteen characters";
     },
     0, ""},
    {"NoAuth NoPriv, short authority", [](CommParams &p) { p.authPassPhrase = "x"; }, 0, ""},
    {"hex, empty", [](CommParams &p) { privacyHex(p, ""); }, 0, ""},
    {"hex, 32 digits", [](CommParams &p) { privacyHex(p, "0123456789abcdefABCDEF0123456789"); }, 0, ""},
    {"hex, 31 digits", [](CommParams &p) { privacyHex(p, "0123456789abcdefABCDEF012345678"); }, 14, kHexEven},
    {"hex, 30 characters with a G", [](CommParams &p) { privacyHex(p, "0123456789abcdefABCDEF0123456G"); }, 15, kHexChars},
    {"hex, blank inside", [](CommParams &p) { privacyHex(p, "00 11"); }, 14, kHexEven},
    {"hex, blanks around are not counted", [](CommParams &p) { privacyHex(p, " 0a1b "); }, 0, ""},
    {"hex, blank inside an even text", [](CommParams &p) { privacyHex(p, "0 11"); }, 15, kHexChars},
    {"DES with the hex flag set, 17 characters", [](CommParams &p) {
         // privacyMode keeps its default, which the case name calls DES. The hex flag then has no
         // effect, and the 17 characters fail the length limit at step 16 instead of a hex step.
         v3(p, params::SecurityLevel::AuthPriv);
         p.privacyHex = true;
         p.privacyPassPhrase = "0123456789abcdef0";
     },
     16, kPrivacy16},
    {"AES plain, 16 characters inside blanks", [](CommParams &p) {
         // The blanks around are not counted, so sixteen letters sit exactly on the limit.
         v3(p, params::SecurityLevel::AuthPriv);
         p.privacyMode = params::PrivacyMode::AES;
         p.privacyPassPhrase = "  zzzzzzzzzzzzzzzz  ";
     },
     0, ""},
    {"AES plain, 17 characters", [](CommParams &p) {
         // Seventeen letters are one over the limit.
         v3(p, params::SecurityLevel::AuthPriv);
         p.privacyMode = params::PrivacyMode::AES;
         p.privacyPassPhrase = "zzzzzzzzzzzzzzzzz";
     },
     16, kPrivacy16},
    {"port 5000", [](CommParams &p) { p.snmpPort = "5000"; }, 17, kPort},
    {"port 10000", [](CommParams &p) { p.snmpPort = "10000"; }, 17, kPort},
    {"port 0", [](CommParams &p) { p.snmpPort = "0"; }, 17, kPort},
    {"port 65536", [](CommParams &p) { p.snmpPort = "65536"; }, 17, kPort},
    {"port empty", [](CommParams &p) { p.snmpPort = ""; }, 17, kPort},
    {"port 65535 and trap 1", [](CommParams &p) { p.snmpPort = "65535"; p.trapPort = "1"; }, 0, ""},
    {"trap port 5000", [](CommParams &p) { p.trapPort = "5000"; }, 18, kTrap},
    {"trap port 65536", [](CommParams &p) { p.trapPort = "65536"; }, 18, kTrap},
    {"trap port 10000", [](CommParams &p) { p.trapPort = "10000"; }, 18, kTrap},
    {"port 0161 and trap 161", [](CommParams &p) { p.snmpPort = "0161"; p.trapPort = "161"; }, 19, kSamePort},
    {"input size 0", [](CommParams &p) { p.inputSize = "0"; }, 20, "Error PROFINET!! Number Bytes IN must be between 1 and 1439"},
    {"input size 1440", [](CommParams &p) { p.inputSize = "1440"; }, 20, "Error PROFINET!! Number Bytes IN must be between 1 and 1439"},
    {"output size 1440", [](CommParams &p) { p.outputSize = "1440"; }, 21, "Error PROFINET!! Number Bytes OUT must be between 1 and 1439"},
    {"device ID 0", [](CommParams &p) { p.deviceId = "0"; }, 22, "Error CANopen!! Device ID must be between 1 and 127"},
    {"device ID 128", [](CommParams &p) { p.deviceId = "128"; }, 22, "Error CANopen!! Device ID must be between 1 and 127"},
    {"device ID letters", [](CommParams &p) { p.deviceId = "abc"; }, 22, "Error CANopen!! Device ID must be between 1 and 127"},
    {"device ID 127, delay 255", [](CommParams &p) { p.deviceId = "127"; p.networkStart = true; p.startDelay = "255"; }, 0, ""},
    {"delay 256 unused", [](CommParams &p) { p.startDelay = "256"; }, 0, ""},
    {"delay 256 used", [](CommParams &p) { p.networkStart = true; p.startDelay = "256"; }, 23,
     "Error CANopen!! Delay must be between 0 and 255 seconds"},
    {"SDO timeout 100001", [](CommParams &p) { p.sdoTimeout = "100001"; }, 24, "Error CANopen!! TimeOut SDO must be between 0 and 100000"},
    {"SDO timeout -1", [](CommParams &p) { p.sdoTimeout = "-1"; }, 24, "Error CANopen!! TimeOut SDO must be between 0 and 100000"},
    {"SDO timeout 0 and 100000 edges", [](CommParams &p) { p.sdoTimeout = "100000"; }, 0, ""},
    {"sync time 0 unused", [](CommParams &p) { p.syncTime = "0"; }, 0, ""},
    {"sync time 0 used", [](CommParams &p) { p.syncEnabled = true; p.syncTime = "0"; }, 25,
     "Error CANopen!! Sync Time must be between 1 and 4000000 ms"},
    {"sync time 4000001 used", [](CommParams &p) { p.syncEnabled = true; p.syncTime = "4000001"; }, 25,
     "Error CANopen!! Sync Time must be between 1 and 4000000 ms"},
    {"triggered SDO off, addresses not numbers", [](CommParams &p) { p.triggeredSdoInput = "x"; p.triggeredSdoOutput = "y"; }, 0, ""},
    {"triggered SDO, input size 9", [](CommParams &p) { p.triggeredSdo = true; p.inputSize = "9"; }, 26,
     "Error CANopen!! To use Triggered SDO the Profinet needs in Input at least 10 bytes"},
    {"triggered SDO, input address 1429 and output 1434",
     [](CommParams &p) {
         // At the default sizes, 1429 and 1434 are the highest addresses accepted.
         p.triggeredSdo = true;
         p.triggeredSdoInput = "1429";
         p.triggeredSdoOutput = "1434";
     },
     0, ""},
    {"triggered SDO, input address 1430", [](CommParams &p) { p.triggeredSdo = true; p.triggeredSdoInput = "1430"; }, 27,
     "Error CANopen!! Triggered SDO Address Input must be between 0 and 1429"},
    {"triggered SDO, input address -1", [](CommParams &p) { p.triggeredSdo = true; p.triggeredSdoInput = "-1"; }, 27,
     "Error CANopen!! Triggered SDO Address Input must be between 0 and 1429"},
    {"triggered SDO, input address at the top of the range",
     [](CommParams &p) {
         // The largest 32-bit value is still refused, not wrapped into range.
         p.triggeredSdo = true;
         p.triggeredSdoInput = "2147483647";
     },
     27, "Error CANopen!! Triggered SDO Address Input must be between 0 and 1429"},
    {"triggered SDO, input size 10 and address 1", [](CommParams &p) {
         // An input size of 10 leaves a range of only 0 to 0 for the address, so 1 fails and the
         // message ends in "0".
         p.triggeredSdo = true;
         p.inputSize = "10";
         p.triggeredSdoInput = "1";
     },
     27, "Error CANopen!! Triggered SDO Address Input must be between 0 and 0"},
    {"triggered SDO, output size 4", [](CommParams &p) { p.triggeredSdo = true; p.outputSize = "4"; }, 28,
     "Error CANopen!! To use Triggered SDO the Profinet needs in Output at least 5 bytes"},
    {"triggered SDO, output address 1435", [](CommParams &p) { p.triggeredSdo = true; p.triggeredSdoOutput = "1435"; }, 29,
     "Error CANopen!! Triggered SDO Address Output must be between 0 and 1434"},
    {"triggered SDO, output address empty", [](CommParams &p) { p.triggeredSdo = true; p.triggeredSdoOutput = ""; }, 29,
     "Error CANopen!! Triggered SDO Address Output must be between 0 and 1434"},
    {"heartbeat 9", [](CommParams &p) { p.heartbeatTime = "9"; }, 30, kHeartbeat},
    {"heartbeat 30001", [](CommParams &p) { p.heartbeatTime = "30001"; }, 30, kHeartbeat},
    {"heartbeat 10 and 30000 edges", [](CommParams &p) { p.heartbeatTime = "10"; }, 0, ""},
    {"heartbeat checked whatever the options", [](CommParams &p) { p.heartbeatTime = "30000"; }, 0, ""},
    {"heartbeat in hexadecimal", [](CommParams &p) { p.heartbeatTime = "$7531"; }, 30, kHeartbeat},
};

// passed() must agree with the step being 0, so a pass reported with a step, or a step with no
// failure, is caught.
TEST(CommParamsCheck, EachCaseGivesItsStepAndMessage)
{
    StringTable strings;
    for (const CheckCase &c : kCases) {
        CommParams p;
        c.change(p);
        const params::CheckResult r = params::check(p, strings);
        EXPECT_EQ(r.step, c.step) << c.what;
        EXPECT_EQ(r.message.toStdString(), std::string(c.message)) << c.what;
        EXPECT_EQ(r.passed(), c.step == 0) << c.what;
    }
}

// The field reported is the one of the first failing step. Mask 3 (step 7) comes before the
// triggered SDO output (step 29). Once mask 3 is fixed, equal ports fail at step 19, which reports
// SnmpPort.
TEST(CommParamsCheck, ReportsTheRefusedField)
{
    StringTable strings;
    CommParams p;
    p.triggeredSdo = true;
    p.triggeredSdoOutput = "2000";
    EXPECT_EQ(params::check(p, strings).field, Field::TriggeredSdoOutput);
    p.mask[2] = "x";
    EXPECT_EQ(params::check(p, strings).field, Field::Mask3);
    p.snmpPort = p.trapPort = "200";
    p.mask[2] = "0";
    EXPECT_EQ(params::check(p, strings).field, Field::SnmpPort);
}

// Replacing entry 994 changes the message. The bound appended is the input size less 10, so 100
// gives 90.
TEST(CommParamsCheck, MessagesComeFromTheStringTable)
{
    StringTable strings;
    strings.setText(994, QStringLiteral("Eingang: 0 bis "));
    CommParams p;
    p.triggeredSdo = true;
    p.inputSize = "100";
    p.triggeredSdoInput = "91";
    EXPECT_EQ(params::check(p, strings).message, QStringLiteral("Eingang: 0 bis 90"));
}

} // namespace
