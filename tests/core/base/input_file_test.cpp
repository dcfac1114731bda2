// Reading files from disk: only regular files, each kind below its limit,
// and nothing blocks (a FIFO with no writer would wait for ever).
#include "TestSupport.h"
#include "core/base/InputFile.h"
#include "core/base/Xml.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One file-system entry that readFile must refuse. what labels it in failure output, make creates
// it at the given path, and reason is a fragment that the returned reason text must contain.
struct RefusedCase
{
    const char *what;
    std::function<void(const QString &path)> make;
    QString reason;
};

TEST(InputFile, OnlyRegularFilesBelowTheLimitAreRead)
{
    // The limit used below is 1000 bytes, so the 1001-byte file is one byte over it; the next test
    // shows that exactly 1000 bytes are read. Links are judged by what they point at: one to a
    // device counts as not regular, and one to nowhere counts as missing.
    const std::vector<RefusedCase> cases = {
        {"FIFO", [](const QString &p) { ::mkfifo(QFile::encodeName(p), 0600); }, QStringLiteral("not a regular file")},
        {"link to /dev/zero", [](const QString &p) { QFile::link(QStringLiteral("/dev/zero"), p); },
         QStringLiteral("not a regular file")},
        {"folder", [](const QString &p) { QDir().mkpath(p); }, QStringLiteral("not a regular file")},
        {"larger than the limit", [](const QString &p) { testsupport::writeAll(p, QByteArray(1001, 'x')); },
         QStringLiteral("larger than 1000 bytes")},
        {"sparse and huge",
         [](const QString &p) {
             // resize extends the file to 4 << 30 = 4294967296 bytes without writing any data; it
             // must still be refused for its size, like the 1001-byte file.
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.resize(qint64(4) << 30);
         },
         QStringLiteral("larger than 1000 bytes")},
        {"missing", [](const QString &) {}, QStringLiteral("No such file")},
        {"dangling link", [](const QString &p) { QFile::link(QStringLiteral("/nonexistent/x"), p); },
         QStringLiteral("No such file")},
    };
    for (const RefusedCase &c : cases) {
        // A fresh temporary directory for each case means the path does not exist before make
        // runs, which the missing case relies on.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("input"));
        c.make(path);
        QString reason;
        // Each case must give no bytes and must fill the out-parameter with a reason.
        EXPECT_FALSE(input::readFile(path, 1000, &reason).has_value()) << c.what;
        EXPECT_TRUE(reason.contains(c.reason)) << c.what << ": " << reason.toStdString();
    }
}

// A file of exactly the 1000-byte limit is read whole, both directly and through a symbolic link
// to it; entryExists tells an existing path from an absent one.
TEST(InputFile, ReadsARegularFileAndALinkToOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(1000, 'x')));
    EXPECT_EQ(input::readFile(path, 1000), QByteArray(1000, 'x'));
    ASSERT_TRUE(QFile::link(path, dir.filePath(QStringLiteral("link.xml"))));
    EXPECT_EQ(input::readFile(dir.filePath(QStringLiteral("link.xml")), 1000), QByteArray(1000, 'x'));
    EXPECT_TRUE(input::entryExists(path));
    EXPECT_FALSE(input::entryExists(dir.filePath(QStringLiteral("none"))));
}

// xml::load must throw an XmlError whose message is the path followed by the refusal; reaching
// FAIL means the FIFO was accepted.
TEST(InputFile, XmlLoadRefusesAFifoWithTheFileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SDO_Server_CANopen.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0);
    pugi::xml_document doc;
    try {
        xml::load(doc, path);
        FAIL() << "a FIFO was read";
    } catch (const XmlError &e) {
        EXPECT_EQ(e.message(), path + QStringLiteral(": not a regular file; not read"));
    }
}

} // namespace
