/*
 * Checks Valid_IP, which splits dotted address text into four part strings and checks each one,
 * and composeUpdateParameters. For each firmware and project choice in UpdateExpected.h, the
 * composed parameter file must equal the expected one. The protection constant from
 * ProductIdentity.h is checked only for its form.
 */
#include "ProductIdentity.h"
#include "core/update/UpdateParameters.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include "UpdateExpected.h"

namespace {

struct ValidIpCase
{
    const char *text;
    bool valid;
    // Expected texts of the four parts; invalid cases leave the array empty.
    const char *parts[4]; // checked only for valid addresses
};

TEST(ValidIp, SplitsAndChecksEveryPart)
{
    // Parts come back trimmed but otherwise as written: leading zeros, 0x, $ and + stay in the
    // text, while the value is still checked against 0-255.
    const ValidIpCase cases[] = {
        {"192.168.2.205", true, {"192", "168", "2", "205"}},
        {"10.0.0.1", true, {"10", "0", "0", "1"}},
        {"  10 . 0 .\t0 . 1  ", true, {"10", "0", "0", "1"}},
        {"0.0.0.0", true, {"0", "0", "0", "0"}},
        {"255.255.255.255", true, {"255", "255", "255", "255"}},
        {"010.1.2.3", true, {"010", "1", "2", "3"}},
        {"0x10.$FF.+1.2", true, {"0x10", "$FF", "+1", "2"}},
        {"1.2.3.4.5", false, {}},
        {"10.0.0.300", false, {}},
        {"256.0.0.1", false, {}},
        {"-1.0.0.1", false, {}},
        {"1.2.3", false, {}},
        {"1.2", false, {}},
        {"1", false, {}},
        {"", false, {}},
        {"   ", false, {}},
        {"1..2.3", false, {}},
        {"1.2.3.", false, {}},
        {"a.b.c.d", false, {}},
        {"1.2.3.4x", false, {}},
        {"localhost", false, {}},
    };
    for (const ValidIpCase &c : cases) {
        QString p[4];
        const bool valid = Valid_IP(QString::fromLatin1(c.text), p[0], p[1], p[2], p[3]);
        EXPECT_EQ(valid, c.valid) << c.text;
        // Parts are compared only when both sides agree the address is valid, since a failing call
        // may leave them partly filled.
        if (c.valid && valid) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p[i], QString::fromLatin1(c.parts[i])) << c.text << " part " << i + 1;
        }
    }
}

TEST(ValidIp, ExtraDotsEndUpInTheLastPart)
{
    // Splitting stops after three dots, so the rest, "4.5", goes into the fourth part, which then
    // fails the check.
    QString p[4];
    EXPECT_FALSE(Valid_IP(QStringLiteral("1.2.3.4.5"), p[0], p[1], p[2], p[3]));
    EXPECT_EQ(p[3], QStringLiteral("4.5"));
}

TEST(UpdateParameters, ProtectionIsHexWithThreeDigits)
{
    // 0x followed by exactly three hexadecimal digits, anchored at both ends.
    static const QRegularExpression form(QStringLiteral("^0x[0-9A-Fa-f]{3}$"));
    EXPECT_TRUE(form.match(QString::fromLatin1(product::kUpdateProtection)).hasMatch());
}

TEST(UpdateParameters, FileForEveryChoiceOfFirmwareAndProject)
{
    for (const expected::Choice &choice : expected::allChoices()) {
        UpdateRequest r;
        // The address keeps a leading zero, and the same address and folders are passed on to
        // build the expected file.
        r.ipAddress = QStringLiteral("192.168.2.010");
        r.masterFolder = QStringLiteral("/opt/tessel/MASTER");
        r.projectFolder = QStringLiteral("/opt/tessel/PROJECTS/Demo");
        r.firmware = choice.firmware;
        r.project = choice.project;
        r.readFirmware = choice.readFirmware;
        r.readProject = choice.readProject;
        EXPECT_EQ(QString::fromUtf8(composeUpdateParameters(r)),
                  expected::parameterFile(choice, r.ipAddress, r.masterFolder, r.projectFolder))
            << "firmware " << choice.firmware << " project " << choice.project;
    }
}

} // namespace
