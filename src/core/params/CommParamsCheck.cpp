/*
 * Validates CommParams in a fixed order of 30 numbered steps and reports only the first failure:
 * its step, the refused field and a message from the StringTable. Each range test reads its text
 * through number(), so a text that is not a number falls outside every range. Checks that depend
 * on a setting still advance or set the step count, so each step keeps its number whatever is
 * switched on. Later steps rely on earlier ones having passed, such as the data area sizes being
 * in range before the triggered-SDO blocks are placed.
 */
#include "core/params/CommParamsCheck.h"

#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"
#include "core/lang/StringTable.h"

#include <algorithm>

namespace params {

namespace {

// Numbers that are not numbers become -1, which no range admits. 64 bits so
// that an address plus a block length cannot overflow.
qint64 number(const QString &text)
{
    return readWholeNumberOr(text, -1);
}

bool inRange(const QString &text, qint64 low, qint64 high)
{
    const qint64 n = number(text);
    return n >= low && n <= high;
}

bool isValidPort(const QString &text)
{
    // Ports 1 to 65535 except 5000 and 10000 pass. "0", "5000" and a non-number (read as -1) all
    // fail.
    const qint64 n = number(text);
    return n > 0 && n <= 65535 && n != 5000 && n != 10000;
}

bool isHexDigit(QChar c)
{
    // Only ASCII digits and letters count, so full-width or other Unicode digits are refused.
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

} // namespace

CheckResult check(const CommParams &p, const StringTable &strings)
{
    int step = 0;
    // Captures step by reference, so each result carries the step number that is current when the
    // check fails.
    auto fail = [&](Field field, const QString &message) { return CheckResult{step, field, message}; };

    // Steps 1 to 8: IP address and subnet mask, 9 to 12: the default gateway.
    for (int i = 0; i < 4; ++i) {
        ++step;
        if (!inRange(p.ip[size_t(i)], 0, 255))
            return fail(static_cast<Field>(int(Field::Ip1) + i), strings.text(Str::IpPartRangeFirst + i));
    }
    for (int i = 0; i < 4; ++i) {
        ++step;
        if (!inRange(p.mask[size_t(i)], 0, 255))
            return fail(static_cast<Field>(int(Field::Mask1) + i), strings.text(Str::MaskPartRangeFirst + i));
    }
    for (int i = 0; i < 4; ++i) {
        ++step;
        // The step still counts while the gateway is off, so steps 9 to 12 are skipped but keep
        // their numbers.
        if (p.gatewayEnabled && !inRange(p.gateway[size_t(i)], 0, 255))
            return fail(static_cast<Field>(int(Field::Gateway1) + i), strings.text(Str::GatewayPartRangeFirst + i));
    }

    // Steps 13 to 16: SNMPv3 pass phrases.
    const bool v3 = p.snmpVersion == 3;
    const bool authUsed = v3 && p.securityLevel != SecurityLevel::NoAuthNoPriv;
    const bool privacyUsed = v3 && p.securityLevel == SecurityLevel::AuthPriv;
    // Hex form needs both AES and the hex flag. With DES the hex flag is ignored, and the phrase
    // is measured as text in step 16.
    const bool hexForm = p.privacyMode == PrivacyMode::AES && p.privacyHex;
    const QString auth = systemTrim(p.authPassPhrase);
    const QString privacy = systemTrim(p.privacyPassPhrase);

    step = 13;
    if (authUsed && auth.size() < 8)
        return fail(Field::AuthPassPhrase, strings.text(Str::AuthPassPhraseTooShort));
    step = 14;
    // Example: "0a1" fails here for its odd length, while "0g" passes step 14 and fails step 15.
    if (privacyUsed && hexForm && privacy.size() % 2 != 0)
        return fail(Field::PrivacyPassPhrase, strings.text(Str::PrivacyHexOddLength));
    step = 15;
    if (privacyUsed && hexForm && !std::all_of(privacy.cbegin(), privacy.cend(), isHexDigit))
        return fail(Field::PrivacyPassPhrase, strings.text(Str::PrivacyHexDigits));
    step = 16;
    if (privacyUsed && !hexForm && privacy.size() > 16)
        return fail(Field::PrivacyPassPhrase, strings.text(Str::PrivacyTooLong));

    // Steps 17 to 19: agent and trap ports.
    step = 17;
    if (!isValidPort(p.snmpPort))
        return fail(Field::SnmpPort, strings.text(Str::SnmpPortRange));
    step = 18;
    if (!isValidPort(p.trapPort))
        return fail(Field::TrapPort, strings.text(Str::TrapPortRange));
    step = 19;
    // Compared as numbers, not texts. Both ports have already passed steps 17 and 18, so two
    // unreadable texts (-1 each) cannot reach this comparison.
    if (number(p.snmpPort) == number(p.trapPort))
        return fail(Field::SnmpPort, strings.text(Str::PortsMustDiffer));

    // Steps 20 and 21: data area sizes.
    step = 20;
    if (!inRange(p.inputSize, 1, 1439))
        return fail(Field::InputSize, strings.text(Str::InputSizeRange));
    step = 21;
    if (!inRange(p.outputSize, 1, 1439))
        return fail(Field::OutputSize, strings.text(Str::OutputSizeRange));

    // Steps 22 to 25: CANopen node.
    step = 22;
    if (!inRange(p.deviceId, 1, 127))
        return fail(Field::DeviceId, strings.text(Str::DeviceIdRange));
    step = 23;
    if (p.networkStart && !inRange(p.startDelay, 0, 255))
        return fail(Field::StartDelay, strings.text(Str::StartDelayRange));
    step = 24;
    if (!inRange(p.sdoTimeout, 0, 100000))
        return fail(Field::SdoTimeout, strings.text(Str::SdoTimeoutRange));
    step = 25;
    if (p.syncEnabled && !inRange(p.syncTime, 1, 4000000))
        return fail(Field::SyncTime, strings.text(Str::SyncTimeRange));

    // Steps 26 to 29: the triggered-SDO blocks, 10 bytes in the input data
    // area and 5 bytes in the output data area.
    const qint64 inputSize = number(p.inputSize);
    const qint64 outputSize = number(p.outputSize);
    step = 26;
    // Steps 20 and 21 have passed, so inputSize is 1 to 1439 here; sizes 1 to 9 leave no room for
    // the 10-byte block.
    if (p.triggeredSdo && inputSize < 10)
        return fail(Field::InputSize, strings.text(Str::TriggeredSdoInputTooSmall));
    step = 27;
    if (p.triggeredSdo) {
        const qint64 a = number(p.triggeredSdoInput);
        // The block must end inside the area. With inputSize 1439 the highest start is 1429; 1430
        // fails, and 1429 is appended to the message. The output block below follows the same rule
        // with 5 bytes.
        if (a < 0 || a + 10 > inputSize)
            return fail(Field::TriggeredSdoInput, strings.text(Str::TriggeredSdoInputAddress) + QString::number(inputSize - 10));
    }
    step = 28;
    if (p.triggeredSdo && outputSize < 5)
        return fail(Field::OutputSize, strings.text(Str::TriggeredSdoOutputTooSmall));
    step = 29;
    if (p.triggeredSdo) {
        const qint64 b = number(p.triggeredSdoOutput);
        if (b < 0 || b + 5 > outputSize)
            return fail(Field::TriggeredSdoOutput, strings.text(Str::TriggeredSdoOutputAddress) + QString::number(outputSize - 5));
    }

    step = 30;
    // The heartbeat range applies whatever else is enabled.
    if (!inRange(p.heartbeatTime, 10, 30000))
        return fail(Field::HeartbeatTime, strings.text(Str::HeartbeatTimeRange));

    // An empty result has step 0, which passed() reads as success.
    return {};
}

} // namespace params
