/*
 * Tests that settings::build writes a Workspace as fixed, tab-indented XML and that settings::read
 * restores each field from such a file. When an element is missing, malformed or refused, read
 * falls back to that field's default. Every read goes through readFrom, which seeds the Workspace
 * with non-default values first, so a passing test shows that read replaced them.
 */
#include "TestSupport.h"
#include "core/project/SettingsFile.h"
#include "core/project/Workspace.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exact bytes build gives for a default-constructed Workspace: root Conf_Settings, one tab per
// level, an empty projectname as a self-closing element and each flag as 0. No lasttry block
// appears, since the try addresses still hold their defaults.
const QByteArray kDefaults =
    "<Conf_Settings>\n"
    "\t<lastproj>\n\t\t<projectname />\n\t</lastproj>\n"
    "\t<lastipadd>\n\t\t<ipaddress>192.168.2.205</ipaddress>\n\t</lastipadd>\n"
    "\t<lastlang>\n\t\t<language>English</language>\n\t</lastlang>\n"
    "\t<lastinternet>\n"
    "\t\t<enable_internet>0</enable_internet>\n"
    "\t\t<enable_update>0</enable_update>\n"
    "\t\t<enable_jump_field_tables>0</enable_jump_field_tables>\n"
    "\t\t<Double_Click_Auto_Size>0</Double_Click_Auto_Size>\n"
    "\t</lastinternet>\n"
    "</Conf_Settings>\n";

// Seeds projectName with "stale" and internetEnabled with true before reading, so an expected
// empty name or false flag proves that read reset the field. The temporary directory and file last
// until this function returns, after read has finished.
Workspace readFrom(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessel.xml"));
    testsupport::writeAll(path, bytes);
    Workspace ws;
    ws.projectName = QStringLiteral("stale");
    ws.internetEnabled = true;
    settings::read(ws, path);
    return ws;
}

TEST(Settings, DefaultsAreWrittenInOrder)
{
    Workspace ws;
    EXPECT_EQ(settings::build(ws), kDefaults);
}

TEST(Settings, RoundTripKeepsEveryValue)
{
    Workspace ws;
    ws.projectName = QStringLiteral("Plant A");
    ws.lastIpAddress = QStringLiteral("10.0.0.7");
    ws.languageName = QStringLiteral("Italiano");
    ws.internetEnabled = true;
    ws.updateCheckEnabled = false;
    ws.enterJumpsToNextField = true;
    ws.autoSizeColumnsOnDoubleClick = true;
    const Workspace back = readFrom(settings::build(ws));
    EXPECT_EQ(back.projectName, ws.projectName);
    EXPECT_EQ(back.lastIpAddress, ws.lastIpAddress);
    EXPECT_EQ(back.languageName, ws.languageName);
    EXPECT_TRUE(back.internetEnabled);
    EXPECT_FALSE(back.updateCheckEnabled);
    EXPECT_TRUE(back.enterJumpsToNextField);
    EXPECT_TRUE(back.autoSizeColumnsOnDoubleClick);
}

TEST(Settings, TheTryAddressesAreKeptWhenChanged)
{
    Workspace ws;
    ws.trySnmpAddress = QStringLiteral("127.0.0.1:20161");
    const QByteArray file = settings::build(ws);
    EXPECT_TRUE(file.contains("<lasttry>\n\t\t<snmpaddress>127.0.0.1:20161</snmpaddress>\n"
                              "\t\t<canbus>virtualcan:can0</canbus>\n\t</lasttry>\n</Conf_Settings>"))
        << file.toStdString();
    Workspace back = readFrom(file);
    EXPECT_EQ(back.trySnmpAddress, ws.trySnmpAddress);
    EXPECT_EQ(back.tryCanBus, QStringLiteral("virtualcan:can0"));
    // An empty snmpaddress falls back to the default try address, while a canbus text other than
    // the default is taken as written.
    back = readFrom("<C><lasttry><snmpaddress></snmpaddress><canbus>none</canbus></lasttry></C>");
    EXPECT_EQ(back.trySnmpAddress, QStringLiteral("127.0.0.1:1161"));
    EXPECT_EQ(back.tryCanBus, QStringLiteral("none"));
    // Read back as defaults, they are not written.
    EXPECT_EQ(settings::build(readFrom(kDefaults)), kDefaults);
}

TEST(Settings, EachMissingOrOddValueGetsItsOwnDefault)
{
    // Other root name, no lastinternet, flags elsewhere ignored.
    const Workspace a = readFrom("<Other><lastproj><projectname>P1</projectname></lastproj>"
                                 "<lastlang><language>Deutsch</language></lastlang></Other>");
    EXPECT_EQ(a.projectName, QStringLiteral("P1"));
    EXPECT_EQ(a.languageName, QStringLiteral("Deutsch"));
    EXPECT_EQ(a.lastIpAddress, QStringLiteral("192.168.2.205"));
    EXPECT_FALSE(a.internetEnabled);
    EXPECT_FALSE(a.updateCheckEnabled);

    // Flags are on only for exactly "1"; texts are taken as they stand.
    const Workspace b = readFrom("<Conf_Settings><lastipadd><ipaddress> 1.2.3 </ipaddress></lastipadd>"
                                 "<lastinternet><enable_internet>true</enable_internet>"
                                 "<enable_update> 1 </enable_update><enable_jump_field_tables>1</enable_jump_field_tables>"
                                 "<Foreign>1</Foreign></lastinternet></Conf_Settings>");
    EXPECT_EQ(b.lastIpAddress, QStringLiteral(" 1.2.3 "));
    EXPECT_FALSE(b.internetEnabled);
    EXPECT_FALSE(b.updateCheckEnabled);
    EXPECT_TRUE(b.enterJumpsToNextField);
    EXPECT_FALSE(b.autoSizeColumnsOnDoubleClick);
    EXPECT_TRUE(b.projectName.isEmpty());
}

TEST(Settings, NamesThatLeaveTheirFolderAreRefused)
{
    // Each name holds a path separator of either kind or is a dot name. Both the project name and
    // the language name are refused and fall back to empty and English.
    for (const char *name : {"../outside", "a/b", "a\\b", "..", "."}) {
        const QByteArray file = QByteArray("<C><lastproj><projectname>") + name
            + "</projectname></lastproj><lastlang><language>" + name + "</language></lastlang></C>";
        const Workspace ws = readFrom(file);
        EXPECT_TRUE(ws.projectName.isEmpty()) << name;
        EXPECT_EQ(ws.languageName, QStringLiteral("English")) << name;
    }
}

TEST(Settings, MalformedFileGivesDefaults)
{
    // The document is never closed, so read keeps none of it and every stale seed is replaced by
    // its default.
    const Workspace ws = readFrom("<Conf_Settings><lastproj>");
    EXPECT_TRUE(ws.projectName.isEmpty());
    EXPECT_FALSE(ws.internetEnabled);
    EXPECT_EQ(ws.languageName, QStringLiteral("English"));
}

} // namespace
