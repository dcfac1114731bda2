// The gateway against its own EDS: for rich projects (every table filled) the
// EDS the configurator writes is read, and every entry it lists is uploaded
// from the simulated gateway, by an independent master with its own EDS
// parser (the npm package "canopen") and by a plain peer, which also
// downloads every entry and reads the writable ones back. Each answers as
// the file says: readable, of the size of its data type, with its default
// value where that is a constant of the file, and writable exactly when its
// access says so.

#include "NpmPeer.h"
#include "TestSupport.h"
#include "core/base/WholeNumber.h"
#include "core/devfiles/Eds.h"
#include "core/devfiles/EdsReader.h"
#include "sim/canopen/ObjectAccess.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace cantest;

namespace {

constexpr quint32 kAbortWriteToReadOnly = 0x06010002;

// A rich project: the gateway's node on the bus, its EDS written and read.
class Walk
{
public:
    explicit Walk(const QString &folder)
        : m_config(sim::configFromProject(folder)), m_areas(m_config.inputSize(), m_config.outputSize())
    {
        m_edsPath = m_dir.filePath(QStringLiteral("gateway.eds"));
        QString error;
        m_ok = devfiles::writeEdsFile(folder, m_edsPath, &error);
        m_eds = devfiles::readEdsFile(m_edsPath);
        m_node = std::make_unique<sim::CanopenNode>(m_config, m_areas);
        m_ok = m_ok && m_node->start(QStringLiteral("virtualcan:") + busInterface(), &error);
        m_error = error.toStdString();
    }

    bool ok() const { return m_ok; }
    const std::string &error() const { return m_error; }
    int node() const { return m_config.nodeId(); }
    QString edsPath() const { return m_edsPath; }
    QByteArray edsText() const { return testsupport::readAll(m_edsPath); }

    // The variables of the file, without the dummy objects.
    QList<devfiles::EdsVariable> variables() const
    {
        QList<devfiles::EdsVariable> out = m_eds.variables;
        out.removeIf([](const devfiles::EdsVariable &v) { return v.index < 0x1000; });
        return out;
    }

    // What the gateway must answer for `v` when nothing was written yet:
    // its default where the file gives a constant one; the project's station
    // name and heartbeat time for 1008 and 1017; nothing where the file
    // gives no value (1018 is checked against [DeviceInfo] apart).
    std::optional<QByteArray> expected(const devfiles::EdsVariable &v) const
    {
        if (v.index == 0x1008)
            return m_config.stationName().toLatin1();
        if (v.index == 0x1017)
            return sim::littleEndianBytes(quint64(readWholeNumberOr(m_config.comm.heartbeatTime, 1000)), 2);
        const auto number = devfiles::resolveEdsValue(v.defaultValue, node());
        if (!number || v.bytes == 0)
            return std::nullopt;
        return sim::littleEndianBytes(*number, v.bytes);
    }

    // An object in both SDO server tables: read from the input area, written
    // to the output area, so it reads back the input area's bytes (still its
    // default: nothing in the walk writes them).
    bool readFromOtherArea(const devfiles::EdsVariable &v) const
    {
        const auto in = [&](compiler::AccessTableId id) {
            const auto table = m_config.canopen.table(id).first(m_config.record.accessCounts[id]);
            return std::any_of(table.begin(), table.end(), [&](const compiler::AccessEntry &e) {
                return e.index == v.index && e.subIndex == v.sub;
            });
        };
        return in(compiler::SdoServerRead) && in(compiler::SdoServerWrite);
    }

private:
    sim::GatewayConfig m_config;
    sim::DataAreas m_areas;
    QTemporaryDir m_dir;
    QString m_edsPath;
    devfiles::EdsDevice m_eds;
    std::unique_ptr<sim::CanopenNode> m_node;
    bool m_ok = false;
    std::string m_error;
};

// A value of [DeviceInfo] as a number.
std::optional<quint32> deviceInfo(const QByteArray &eds, const char *key)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)\\r$").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromLatin1(eds));
    return m.hasMatch() ? devfiles::edsNumber(m.captured(1)) : std::nullopt;
}

// The identity's entries hold what [DeviceInfo] says: vendor, product code, revision.
std::optional<quint32> identity(const QByteArray &eds, quint8 sub)
{
    const char *keys[] = {nullptr, "VendorNumber", "ProductNumber", "RevisionNumber"};
    return sub >= 1 && sub <= 3 ? deviceInfo(eds, keys[sub]) : std::nullopt;
}

// An uploaded value: of the size of its type, its default where the file
// gives a constant one, the identity's what [DeviceInfo] says.
void expectAsTheFileSays(const Walk &walk, const devfiles::EdsVariable &v, const QByteArray &got)
{
    if (v.bytes > 0) {
        EXPECT_EQ(got.size(), v.bytes);
    }
    if (const auto due = walk.expected(v)) {
        EXPECT_EQ(got.toHex().toStdString(), due->toHex().toStdString());
    }
    if (v.index == 0x1018 && identity(walk.edsText(), v.sub)) {
        EXPECT_EQ(sim::littleEndianNumber(got), *identity(walk.edsText(), v.sub));
    }
}

const char *const kProjects[] = {"/rich", "/full", "/../check/clean"};

QString project(const char *name)
{
    return QLatin1String(TESSEL_TEST_DATA) + QLatin1String(name);
}

std::string where(const devfiles::EdsVariable &v)
{
    return QStringLiteral("%1sub%2 (%3)").arg(v.index, 4, 16, QLatin1Char('0')).arg(v.sub).arg(v.access).toStdString();
}

// An SDO upload by a plain peer, expedited or segmented: the value, or the
// abort code in `abort`.
std::optional<QByteArray> upload(Peer &peer, int node, quint16 index, quint8 sub, quint32 *abort)
{
    QByteArray request = bytes("4000000000000000");
    request[1] = char(index & 0xFF);
    request[2] = char(index >> 8);
    request[3] = char(sub);
    auto a = peer.ask(0x600 + quint32(node), request, 0x580 + quint32(node));
    if (!a || a->size() != 8)
        return std::nullopt;
    const quint8 command = quint8(a->at(0));
    if (command == 0x80) {
        *abort = sim::littleEndianNumber(a->mid(4));
        return std::nullopt;
    }
    if (command & 0x02) // expedited, the size in bits 2-3
        return a->mid(4, 4 - ((command >> 2) & 3));
    QByteArray value;
    for (bool toggle = false;; toggle = !toggle) {
        a = peer.ask(0x600 + quint32(node), bytes(toggle ? "7000000000000000" : "6000000000000000"), 0x580 + quint32(node));
        if (!a || a->size() != 8 || (quint8(a->at(0)) & 0xE0) != 0)
            return std::nullopt;
        value += a->mid(1, 7 - ((quint8(a->at(0)) >> 1) & 7));
        if (quint8(a->at(0)) & 0x01)
            return value;
    }
}

// An expedited SDO download by a plain peer: 0 when taken, else the abort code.
quint32 download(Peer &peer, int node, quint16 index, quint8 sub, const QByteArray &value)
{
    QByteArray request(8, '\0');
    request[0] = char(0x23 | ((4 - value.size()) << 2));
    request[1] = char(index & 0xFF);
    request[2] = char(index >> 8);
    request[3] = char(sub);
    request.replace(4, value.size(), value);
    const auto a = peer.ask(0x600 + quint32(node), request, 0x580 + quint32(node));
    if (!a || a->size() != 8)
        return 0xFFFFFFFF;
    return quint8(a->at(0)) == 0x60 ? 0 : sim::littleEndianNumber(a->mid(4));
}

TEST(EdsWalk, AnIndependentMasterUploadsEveryEntryOfTheEdsAsItSays)
{
    QString why;
    if (!haveNpmMaster(&why))
        GTEST_SKIP() << why.toStdString();
    for (const char *name : kProjects) {
        SCOPED_TRACE(name);
        Walk walk(project(name));
        ASSERT_TRUE(walk.ok()) << walk.error();
        const NpmRun run = runNpmScript(QStringLiteral("npm_eds_walk.js"),
                                        {QString::number(busPort()), QString::number(walk.node()), walk.edsPath()}, 240000);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QHash<QPair<int, int>, QJsonObject> uploads;
        for (const QJsonObject &o : run.lines)
            if (o.value(QStringLiteral("step")).toString() == QLatin1String("upload"))
                uploads.insert({o.value(QStringLiteral("index")).toInt(), o.value(QStringLiteral("sub")).toInt()}, o);

        const QList<devfiles::EdsVariable> variables = walk.variables();
        EXPECT_EQ(uploads.size(), variables.size()) << "both parsers read the same entries";
        for (const devfiles::EdsVariable &v : variables) {
            SCOPED_TRACE(where(v));
            const QJsonObject o = uploads.value({v.index, v.sub});
            ASSERT_FALSE(o.isEmpty()) << "the master's parser found the entry";
            EXPECT_EQ(o.value(QStringLiteral("access")).toString(), v.access);
            EXPECT_EQ(o.value(QStringLiteral("dataType")).toInt(), v.dataType);
            ASSERT_TRUE(o.contains(QStringLiteral("bytes"))) << "abort " << std::hex << qint64(o.value(QStringLiteral("abort")).toDouble());
            expectAsTheFileSays(walk, v, QByteArray::fromHex(o.value(QStringLiteral("bytes")).toString().toLatin1()));
        }
    }
}

TEST(EdsWalk, APeerUploadsEveryEntryDownloadsEachAndReadsTheWritableBack)
{
    for (const char *name : kProjects) {
        SCOPED_TRACE(name);
        Walk walk(project(name));
        ASSERT_TRUE(walk.ok()) << walk.error();
        Peer peer(busInterface());
        ASSERT_TRUE(peer.ok());
        const QList<devfiles::EdsVariable> variables = walk.variables();
        ASSERT_GT(variables.size(), 40);
        // Every entry first, as it is at start.
        for (const devfiles::EdsVariable &v : variables) {
            SCOPED_TRACE(where(v));
            quint32 abort = 0;
            const auto got = upload(peer, walk.node(), v.index, v.sub, &abort);
            ASSERT_TRUE(got) << "abort " << std::hex << abort;
            expectAsTheFileSays(walk, v, *got);
        }
        // Then a download of each: taken and read back where the access
        // allows it, refused with 06010002 where it does not.
        for (const devfiles::EdsVariable &v : variables) {
            SCOPED_TRACE(where(v));
            QByteArray value(v.bytes > 0 ? v.bytes : 2, '\0');
            for (int k = 0; k < value.size(); ++k)
                value[k] = char(0x11 * (k + 1) + v.index + 3 * v.sub);
            const quint32 code = download(peer, walk.node(), v.index, v.sub, value);
            if (!v.writable()) {
                EXPECT_EQ(code, kAbortWriteToReadOnly);
                continue;
            }
            ASSERT_EQ(code, 0u);
            quint32 abort = 0;
            const auto back = upload(peer, walk.node(), v.index, v.sub, &abort);
            ASSERT_TRUE(back) << "abort " << std::hex << abort;
            const QByteArray due = walk.readFromOtherArea(v) ? *walk.expected(v) : value;
            EXPECT_EQ(back->toHex().toStdString(), due.toHex().toStdString());
        }
    }
}

} // namespace
