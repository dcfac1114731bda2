// The version request driven by the event loop: it runs beside other work on
// the same thread, its address can be set from the environment, and a
// silent server ends it by the time-out while the thread goes on working.
#include "ProductIdentity.h"
#include "net/VersionCheck.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A server in the test's own thread: it can only answer while the request
// leaves the event loop running.
class SameThreadServer
{
public:
    explicit SameThreadServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *s = m_server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_request += s->readAll();
                if (!m_request.contains("\r\n\r\n") || m_answer.isNull())
                    return; // silent: read the request, never answer
                s->write(m_answer);
                s->disconnectFromHost();
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
};

// Sets an environment variable for one test.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

TEST(VersionRequest, AnswersFromAServerOnTheSameThread)
{
    SameThreadServer server("HTTP/1.0 200 OK\r\n\r\nVer. 1.003");
    bool done = false, newer = false;
    QObject context;
    version::startCheck(&context, [&](bool n) { done = true; newer = n; }, server.base(), {10000, 10000, 4096});
    EXPECT_FALSE(done); // never from within the start
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_TRUE(newer);
    EXPECT_TRUE(server.request().startsWith("GET /home/download/GetversionSW.asp?nomesw="));
}

TEST(VersionRequest, SilentServerEndsByTheTimeOutWhileTheThreadWorksOn)
{
    SameThreadServer server(QByteArray{}); // reads, never answers
    version::VersionRequest request;
    QSignalSpy finished(&request, &version::VersionRequest::finished);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    request.start(server.base(), {2000, 300, 4096});
    EXPECT_TRUE(request.isRunning());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished.at(0).at(0).toString(), QString());
    EXPECT_FALSE(request.isRunning());
    // The server in this thread took the request and the timer went on
    // ticking: nothing waited on the answer.
    EXPECT_TRUE(server.request().contains("\r\n\r\n"));
    EXPECT_GT(ticks, 0);
}

TEST(VersionRequest, ServiceAddressComesFromTheEnvironmentWhenSet)
{
    {
        ScopedEnv unset(version::kServiceBaseVariable, QByteArray());
        EXPECT_EQ(version::serviceBase(), QString::fromLatin1(product::kVersionServiceBase));
    }
    SameThreadServer server("HTTP/1.0 200 OK\r\n\r\nVer. 1.003");
    ScopedEnv env(version::kServiceBaseVariable, server.base().toLatin1());
    EXPECT_EQ(version::serviceBase(), server.base());
    bool done = false, newer = false;
    QObject context;
    version::serviceCheck()(&context, [&](bool n) { done = true; newer = n; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_TRUE(newer);
    EXPECT_FALSE(server.request().isEmpty());
}

TEST(VersionRequest, GoesThroughTheSystemsProxy)
{
    // A proxy on 127.0.0.1 named the way the system names one: the request
    // reaches it as a tunnel to the service's host.
    SameThreadServer proxy("HTTP/1.0 200 Connection established\r\n\r\n");
    ScopedEnv httpProxy("http_proxy", proxy.base().toLatin1());
    ScopedEnv noProxy("no_proxy", QByteArray());
    bool done = false;
    QObject context;
    version::startCheck(&context, [&](bool) { done = true; }, QStringLiteral("http://version.invalid"), {3000, 300, 4096});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_TRUE(proxy.request().startsWith("CONNECT version.invalid:80")) << proxy.request().constData();
}

} // namespace
