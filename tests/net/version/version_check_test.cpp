// Conv_Version, the answer rule and Check_Version against a small HTTP server
// on 127.0.0.1 that runs in its own thread (checkVersion waits for its answer).
#include "ProductIdentity.h"
#include "net/VersionCheck.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// ---------------------------------------------------------------- Conv_Version

struct ConvCase
{
    const char *text;
    int expected;
};

TEST(ConvVersion, TurnsVersionTextsIntoNumbers)
{
    const ConvCase cases[] = {
        {"1.002", 1002},           // the build's own version: no blank
        {"Ver. 1.002", 1002},
        {"Ver. 1.003", 1003},
        {"Ver. 1.010", 1010},
        {"VER. 0.000", 0},
        {"ver. 0.000", 0},
        {"Ver.   1.003  ", 1003},  // blanks around the version
        {"Ver. 1x003", 1003},      // the 2nd character is skipped whatever it is
        {"Ver. 1.0025", 1002},     // only the first five characters count
        {"Version 2.500 beta", 2500},
        {"Ver. 1.0", -1},          // too short
        {"Ver.", -1},
        {"", -1},
        {"garbage", -1},
        {"Ver. 1.00a", -1},
        {"Ver. 12.003", -1},       // "1.00": the point lands among the digits
        {"Ver. +.123", -1},        // decimal digits only: no sign
        {"Ver. $.FFF", -1},        // and no hexadecimal
    };
    for (const ConvCase &c : cases)
        EXPECT_EQ(version::convVersion(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// ------------------------------------------------------------- the answer rule

struct AnswerCase
{
    const char *answer;
    bool newer;
};

TEST(VersionAnswer, NewerOnlyWhenTheServiceNamesAHigherVersion)
{
    const AnswerCase cases[] = {
        {"Ver. 1.002", false}, // equal is not newer
        {"Ver. 1.003", true},
        {"VER. 0.000", false},
        {"ver. 0.000", false},
        {"Ver. 1.0", false},   // too short
        {"", false},
        {"   ", false},
        {"<html><body>Server Error</body></html>", false},
        {"Ver. 1.001", false},
        {"Ver. 9.999", true},
        {"  Ver. 1.003\r\n", true}, // blanks and line ends around the answer
        {"1.003", true},            // no word before the version
    };
    for (const AnswerCase &c : cases)
        EXPECT_EQ(version::answerNamesNewerVersion(QString::fromUtf8(c.answer), QStringLiteral("1.002")), c.newer)
            << '"' << c.answer << '"';
    // A local version that cannot be read never gives "newer".
    EXPECT_FALSE(version::answerNamesNewerVersion(QStringLiteral("Ver. 9.999"), QStringLiteral("1.0")));
}

// ------------------------------------------------------------ the answer body

struct BodyCase
{
    const char *what;
    QByteArray raw;
    QString body;
};

TEST(VersionAnswer, BodyOfASuccessfulCompleteAnswerOnly)
{
    const BodyCase cases[] = {
        {"plain", "HTTP/1.0 200 OK\r\n\r\nVer. 1.003", QStringLiteral("Ver. 1.003")},
        {"bare line feeds", "HTTP/1.0 200 OK\nServer: x\n\nVer. 1.003", QStringLiteral("Ver. 1.003")},
        {"length cuts the rest", "HTTP/1.0 200 OK\r\ncontent-length: 4\r\n\r\nVer. 1.003", QStringLiteral("Ver.")},
        {"no character set: Latin-1", "HTTP/1.0 200 OK\r\n\r\n\xc3\xa9", QStringLiteral("\u00c3\u00a9")},
        {"UTF-8 named", "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n\r\n\xc3\xa9",
         QStringLiteral("\u00e9")},
        {"204", "HTTP/1.1 204 No Content\r\n\r\n", QString()},
        {"301", "HTTP/1.0 301 Moved\r\nLocation: /x\r\n\r\nVer. 9.999", QString()},
        {"403", "HTTP/1.0 403 Forbidden\r\n\r\nVer. 9.999", QString()},
        {"no blank line after the headers", "HTTP/1.0 200 OK\r\nVer. 9.999", QString()},
        {"status not three digits", "HTTP/1.0 2000 OK\r\n\r\nVer. 9.999", QString()},
        {"not HTTP", "ICY 200 OK\r\n\r\nVer. 9.999", QString()},
        {"bad length", "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nVer. 9.999", QString()},
        {"empty", "", QString()},
    };
    for (const BodyCase &c : cases)
        EXPECT_EQ(version::answerBody(c.raw), c.body) << c.what;
}

// ------------------------------------------------------------ the local server

// Serves one connection at a time on 127.0.0.1. Request i (from 0) gets
// answers[min(i, last)]; what happens after the answer depends on the mode.
class LocalHttpServer
{
public:
    enum class Mode {
        AnswerAndClose, // write the answer, then close
        AnswerAndHold,  // write the answer, keep the connection open
        CloseAtOnce,    // read the request, close without answering
    };

    explicit LocalHttpServer(QList<QByteArray> answers, Mode mode = Mode::AnswerAndClose)
        : m_answers(std::move(answers))
        , m_mode(mode)
    {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        m_port = ready.get();
    }

    ~LocalHttpServer()
    {
        m_stop = true;
        m_thread.join();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }
    QList<QByteArray> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void run(std::promise<quint16> &port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            const int index = m_connections++;
            QByteArray request;
            while (!m_stop && !request.contains("\r\n\r\n") && socket->state() == QAbstractSocket::ConnectedState) {
                if (socket->waitForReadyRead(20))
                    request += socket->readAll();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests << request;
            }
            if (m_mode == Mode::CloseAtOnce || m_answers.isEmpty()) {
                socket->abort();
                continue;
            }
            socket->write(m_answers[std::min<qsizetype>(index, m_answers.size() - 1)]);
            while (!m_stop && socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForBytesWritten(20);
            if (m_mode == Mode::AnswerAndHold) {
                while (!m_stop && socket->state() == QAbstractSocket::ConnectedState)
                    socket->waitForReadyRead(20);
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(200);
        }
    }

    const QList<QByteArray> m_answers;
    const Mode m_mode;
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
};

// Short bounds where the other side stays silent, so that the check ends
// quickly; roomy ones where it answers, so that a busy machine cannot turn a
// slow answer into a time-out.
const version::Limits kShort{500, 500, 4096};
const version::Limits kRoomy{10000, 10000, 4096};

QByteArray ok(const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n" + extraHeaders + "\r\n" + body;
}

// ------------------------------------------------------------------- the check

TEST(CheckVersion, SendsOneHttp10GetWithTheSoftwareCode)
{
    LocalHttpServer server({ok("Ver. 1.003", "Set-Cookie: session=abc\r\n")});
    EXPECT_TRUE(version::checkVersion(server.base(), kRoomy));
    EXPECT_TRUE(version::checkVersion(server.base(), kRoomy));

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const QByteArray &request : requests) {
        const QList<QByteArray> lines = request.split('\n');
        EXPECT_EQ(lines[0].trimmed(), QByteArray("GET /home/download/GetversionSW.asp?nomesw=")
                                          + product::kSoftwareCode + " HTTP/1.0");
        EXPECT_TRUE(request.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n")) << request.constData();
        // The cookie of the first answer is never sent back.
        EXPECT_FALSE(request.toLower().contains("cookie")) << request.constData();
    }
}

TEST(CheckVersion, LooksUpAHostName)
{
    // "localhost" comes from the hosts file: no name server is asked.
    LocalHttpServer server({ok("Ver. 1.003")});
    EXPECT_TRUE(version::checkVersion(QStringLiteral("http://localhost:%1").arg(server.port()), kRoomy));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests()[0].contains("\r\nHost: localhost:" + QByteArray::number(server.port()) + "\r\n"));
}

struct ServedCase
{
    const char *what;
    QList<QByteArray> answers;
    LocalHttpServer::Mode mode;
    bool newer;
    bool silent = false; // the server falls silent before the answer is complete
};

TEST(CheckVersion, OnlyACompleteSuccessfulAnswerCounts)
{
    const QByteArray huge = ok("Ver. 9.999" + QByteArray(64 * 1024, ' '));
    const std::vector<ServedCase> cases = {
        {"newer", {ok("Ver. 1.003")}, LocalHttpServer::Mode::AnswerAndClose, true},
        {"equal", {ok("Ver. 1.002")}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"none", {ok("VER. 0.000")}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"line end after the version", {ok("Ver. 1.003\r\n")}, LocalHttpServer::Mode::AnswerAndClose, true},
        {"UTF-8 answer", {ok("Ver. 1.003", "Content-Type: text/plain; charset=utf-8\r\n")},
         LocalHttpServer::Mode::AnswerAndClose, true},
        {"length given, connection left open",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nVer. 1.003"}, LocalHttpServer::Mode::AnswerAndHold, true},
        {"body cut short of its length",
         {"HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\nVer. 1.003"}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"not found", {"HTTP/1.0 404 Not Found\r\n\r\nVer. 9.999"}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"server error", {"HTTP/1.0 500 Internal Server Error\r\n\r\nVer. 9.999"},
         LocalHttpServer::Mode::AnswerAndClose, false},
        {"no status line", {"Ver. 9.999"}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"answer longer than the limit", {huge}, LocalHttpServer::Mode::AnswerAndClose, false},
        {"closed without an answer", {}, LocalHttpServer::Mode::CloseAtOnce, false},
        {"headers, then silence", {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n"},
         LocalHttpServer::Mode::AnswerAndHold, false, true},
    };
    for (const ServedCase &c : cases) {
        LocalHttpServer server(c.answers, c.mode);
        EXPECT_EQ(version::checkVersion(server.base(), c.silent ? kShort : kRoomy), c.newer) << c.what;
        EXPECT_EQ(server.connections(), 1) << c.what;
    }
}

TEST(CheckVersion, RedirectionsAreNotFollowed)
{
    // The redirection points back at the same server, whose second answer
    // names a newer version: following it would give true and a second request.
    LocalHttpServer server({"HTTP/1.0 302 Found\r\nLocation: /home/download/GetversionSW.asp?nomesw=NEW\r\n\r\n"
                            "Ver. 9.999",
                            ok("Ver. 9.999")});
    EXPECT_FALSE(version::checkVersion(server.base(), kRoomy));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(CheckVersion, SilentServerEndsWithTheReadTimeOut)
{
    // Listens in this thread without accepting (the check runs this thread's
    // event loop while it waits): the connection is taken by the operating
    // system's backlog and the request is never answered.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    silent.pauseAccepting();
    const version::Limits limits{500, 300, 4096};
    EXPECT_FALSE(version::checkVersion(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), limits));
    silent.resumeAccepting();
    EXPECT_TRUE(silent.waitForNewConnection(1000)); // the check did connect
}

TEST(CheckVersion, FailuresBeforeAnyAnswerAreNoNewerVersion)
{
    // A port that nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    const QString bases[] = {
        QStringLiteral("http://127.0.0.1:%1").arg(closedPort),
        QString(),
        QStringLiteral("127.0.0.1"),
        QStringLiteral("http://"),
        QStringLiteral("ftp://127.0.0.1:%1").arg(closedPort),
        QStringLiteral("file:///etc/passwd"),
    };
    for (const QString &base : bases)
        EXPECT_FALSE(version::checkVersion(base, kShort)) << base.toStdString();
}

TEST(CheckVersion, HttpsToAPlainServerFails)
{
    LocalHttpServer server({ok("Ver. 9.999")});
    EXPECT_FALSE(version::checkVersion(QStringLiteral("https://127.0.0.1:%1").arg(server.port()), kShort));
}

} // namespace
