/*
 * Performs one SNMP GET or SET through Net-SNMP, loaded at run time with dlopen, and runs such
 * exchanges one at a time on a worker thread. netSnmp() resolves the needed symbols once and
 * configures the library. snmpExchange() holds g_library, checks the request, opens a session,
 * waits for the response and turns it into an SnmpReply. SnmpClient::request() starts the worker
 * thread on first use, queues each exchange onto it and queues the reply back to its own thread.
 * There answered() is emitted and the pending count is lowered.
 */
#include "online/snmp/SnmpClient.h"

#include <QMetaObject>
#include <QThread>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

namespace online {

namespace {

// Net-SNMP's library, opened when the first request is made rather than
// linked: a configurator that never tries a configuration does not load it,
// nor the cryptography libraries it brings, at its start. The types are the
// headers' own, so every call is checked as if it were linked.
struct NetSnmp
{
    decltype(&::netsnmp_ds_set_boolean) ds_set_boolean = nullptr;
    decltype(&::init_snmp) init_snmp = nullptr;
    decltype(&::snprint_value) snprint_value = nullptr;
    decltype(&::generate_Ku) generate_Ku = nullptr;
    decltype(&::snmp_sess_init) snmp_sess_init = nullptr;
    decltype(&::snmp_sess_open) snmp_sess_open = nullptr;
    decltype(&::snmp_api_errstring) snmp_api_errstring = nullptr;
    decltype(&::snmp_pdu_create) snmp_pdu_create = nullptr;
    decltype(&::snmp_add_null_var) snmp_add_null_var = nullptr;
    decltype(&::snmp_pdu_add_variable) snmp_pdu_add_variable = nullptr;
    decltype(&::snmp_sess_synch_response) snmp_sess_synch_response = nullptr;
    decltype(&::snmp_errstring) snmp_errstring = nullptr;
    decltype(&::snmp_sess_error) snmp_sess_error = nullptr;
    decltype(&::snmp_free_pdu) snmp_free_pdu = nullptr;
    decltype(&::snmp_sess_close) snmp_sess_close = nullptr;
    const oid *md5 = nullptr; // usmHMACMD5AuthProtocol and the other protocol identifiers
    const oid *sha = nullptr;
    const oid *des = nullptr;
    const oid *aes = nullptr;
};

// The library is opened and set up once, without this machine's Net-SNMP
// configuration, MIB files or saved state; one request at a time goes
// through it (the caller holds g_library). Null, with `error` set, when it
// cannot be opened.
std::mutex g_library;

// The first call's outcome, success or failure, stays in the statics and is returned to every
// later call without trying to load the library again.
const NetSnmp *netSnmp(QString *error)
{
    static NetSnmp api;
    static QString failure;
    static bool tried = false;
    if (tried) {
        *error = failure;
        return failure.isEmpty() ? &api : nullptr;
    }
    tried = true;
    // RTLD_NOW resolves every symbol at load time, so a library that loads cannot fail later
    // inside a call; RTLD_LOCAL keeps its symbols out of the global namespace.
    void *handle = dlopen(TESSEL_NETSNMP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        failure = QStringLiteral("Net-SNMP's library (%1) cannot be loaded: %2")
                      .arg(QLatin1StringView(TESSEL_NETSNMP_SONAME), QString::fromLocal8Bit(dlerror()));
        *error = failure;
        return nullptr;
    }
    QStringList missing;
    // Looks up one symbol and casts it to the slot's own pointer type. A missing symbol is
    // recorded, so that one failure message names all of them.
    auto take = [&](auto &slot, const char *name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
        if (!slot)
            missing.append(QLatin1StringView(name));
    };
    take(api.ds_set_boolean, "netsnmp_ds_set_boolean");
    take(api.init_snmp, "init_snmp");
    take(api.snprint_value, "snprint_value");
    take(api.generate_Ku, "generate_Ku");
    take(api.snmp_sess_init, "snmp_sess_init");
    take(api.snmp_sess_open, "snmp_sess_open");
    take(api.snmp_api_errstring, "snmp_api_errstring");
    take(api.snmp_pdu_create, "snmp_pdu_create");
    take(api.snmp_add_null_var, "snmp_add_null_var");
    take(api.snmp_pdu_add_variable, "snmp_pdu_add_variable");
    take(api.snmp_sess_synch_response, "snmp_sess_synch_response");
    take(api.snmp_errstring, "snmp_errstring");
    take(api.snmp_sess_error, "snmp_sess_error");
    take(api.snmp_free_pdu, "snmp_free_pdu");
    take(api.snmp_sess_close, "snmp_sess_close");
    // These four are data symbols, so each slot points at the library's own oid array rather than
    // at a function.
    take(api.md5, "usmHMACMD5AuthProtocol");
    take(api.sha, "usmHMACSHA1AuthProtocol");
    take(api.des, "usmDESPrivProtocol");
    take(api.aes, "usmAESPrivProtocol");
    if (!missing.isEmpty()) {
        failure = QStringLiteral("Net-SNMP's library (%1) lacks %2")
                      .arg(QLatin1StringView(TESSEL_NETSNMP_SONAME), missing.join(QStringLiteral(", ")));
        *error = failure;
        return nullptr;
    }

    // Set before init_snmp, which reads these defaults while it starts. The library then reads no
    // configuration files, keeps no persistent state, uses no SIGALRM, and prints values without
    // type prefixes.
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, 1);
    api.ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_QUICK_PRINT, 1);
    // No MIB files: identifiers are numbers. The environment is put back
    // as it was, so that programs started later see the user's.
    const QByteArray mibs = qgetenv("MIBS");
    const bool hadMibs = qEnvironmentVariableIsSet("MIBS");
    qputenv("MIBS", "");
    api.init_snmp("tessel");
    if (hadMibs)
        qputenv("MIBS", mibs);
    else
        qunsetenv("MIBS");
    return &api;
}

// Accepts 2 to MAX_OID_LEN decimal arcs, each of at most 32 bits. Empty parts are skipped, so
// ".1.3.6" and "1.3.6" both give {1, 3, 6}. out must have room for MAX_OID_LEN entries.
bool parseOid(const QString &text, oid *out, size_t *len)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > MAX_OID_LEN)
        return false;
    size_t n = 0;
    for (const QString &p : parts) {
        bool ok = false;
        const qulonglong v = p.toULongLong(&ok);
        // For example, "1.4294967296" fails here, since 4294967296 exceeds 0xFFFFFFFF.
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        out[n++] = oid(v);
    }
    *len = n;
    return true;
}

// Formats the first returned variable itself for the common types and leaves every other type to
// the library's printer.
QString shown(const NetSnmp &api, const netsnmp_variable_list *v)
{
    switch (v->type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
        // Counters, gauges and timeticks are shown as unsigned 32-bit values: a stored -1 shows as
        // 4294967295, while an INTEGER -1 shows as -1.
        return v->type == ASN_INTEGER ? QString::number(*v->val.integer) : QString::number(quint32(*v->val.integer));
    case ASN_OCTET_STR: {
        const QByteArray bytes(reinterpret_cast<const char *>(v->val.string), qsizetype(v->val_len));
        // Only bytes 0x20 to 0x7E count as printable. A single other byte makes the whole value
        // hex, so "ab\n" shows as 61 62 0a. An empty string shows as two quotes.
        bool printable = true;
        for (char c : bytes)
            printable = printable && quint8(c) >= 0x20 && quint8(c) < 0x7F;
        return printable ? QLatin1Char('"') + QString::fromLatin1(bytes) + QLatin1Char('"')
                         : QString::fromLatin1(bytes.toHex(' '));
    }
    case SNMP_NOSUCHOBJECT: return QStringLiteral("noSuchObject");
    case SNMP_NOSUCHINSTANCE: return QStringLiteral("noSuchInstance");
    case SNMP_ENDOFMIBVIEW: return QStringLiteral("endOfMibView");
    default: break;
    }
    // Other types, such as object identifiers and addresses, go through snprint_value into this
    // 512-byte buffer.
    char buffer[512];
    api.snprint_value(buffer, sizeof buffer, v->name, v->name_length, v);
    return QString::fromLocal8Bit(buffer);
}

// Derives the user key Ku from a pass phrase with the given hash protocol; true only on
// SNMPERR_SUCCESS. keyLen holds the room in key on entry and the key's length on return.
bool keyFrom(const NetSnmp &api, oid *hash, size_t hashLen, const QByteArray &phrase, u_char *key, size_t *keyLen)
{
    return api.generate_Ku(hash, u_int(hashLen), reinterpret_cast<const u_char *>(phrase.constData()), size_t(phrase.size()),
                       key, keyLen)
        == SNMPERR_SUCCESS;
}

} // namespace

SnmpReply snmpExchange(const SnmpRequest &r)
{
    // The whole exchange, including the first load of the library, runs under the lock, so
    // concurrent callers wait their turn.
    std::lock_guard<std::mutex> lock(g_library);
    SnmpReply reply;
    // Tag, kind and asked value are copied before any check, so even an error reply can be matched
    // to its request.
    reply.tag = r.tag;
    reply.set = r.set;
    reply.asked = r.value;
    // SNMPv3 credentials are checked before the library is loaded, so a refused user never
    // triggers a dlopen.
    if (r.who.version == 3) {
        reply.error = r.who.v3Problem();
        if (!reply.error.isEmpty())
            return reply;
    }
    const NetSnmp *library = netSnmp(&reply.error);
    if (!library)
        return reply;
    const NetSnmp &api = *library;

    oid name[MAX_OID_LEN];
    size_t nameLen = 0;
    if (!parseOid(r.oid, name, &nameLen)) {
        reply.error = QStringLiteral("not an object identifier: %1").arg(r.oid);
        return reply;
    }
    long number = 0;
    QByteArray text;
    if (r.set && r.integer) {
        bool ok = false;
        // For example, " 42 " gives 42, while "4x" is refused before any session is opened.
        number = r.value.trimmed().toLong(&ok);
        if (!ok) {
            reply.error = QStringLiteral("not a whole number: %1").arg(r.value);
            return reply;
        }
    } else if (r.set) {
        // Characters outside Latin-1 have no byte of their own and are replaced by toLatin1.
        text = r.value.toLatin1();
    }

    // peer, community and user are local copies whose data() the session points into; they stay
    // alive until the session is closed at the end.
    netsnmp_session s;
    api.snmp_sess_init(&s);
    QByteArray peer = "udp:" + r.address.toLatin1();
    s.peername = peer.data();
    // Net-SNMP takes microseconds: the default 1000 ms becomes 1000000.
    s.timeout = long(r.timeoutMs) * 1000;
    // With one retry, an agent that stays silent costs about twice timeoutMs before STAT_TIMEOUT.
    s.retries = 1;
    QByteArray community = r.who.community;
    QByteArray user = r.who.user;
    if (r.who.version == 3) {
        s.version = SNMP_VERSION_3;
        s.securityName = user.data();
        s.securityNameLen = size_t(user.size());
        s.securityModel = SNMP_SEC_MODEL_USM;
        // An encrypting user gets authPriv, an authenticating one authNoPriv, and any other
        // noAuthNoPriv.
        s.securityLevel = r.who.encrypts()       ? SNMP_SEC_LEVEL_AUTHPRIV
                          : r.who.authenticates() ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                                  : SNMP_SEC_LEVEL_NOAUTH;
        if (r.who.authenticates()) {
            s.securityAuthProto = const_cast<oid *>(r.who.auth == params::AuthMode::SHA ? api.sha : api.md5);
            s.securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
            s.securityAuthKeyLen = USM_AUTH_KU_LEN;
            if (!keyFrom(api, s.securityAuthProto, s.securityAuthProtoLen, r.who.authPhrase, s.securityAuthKey,
                         &s.securityAuthKeyLen)) {
                reply.error = QStringLiteral("the authentication pass phrase cannot be used");
                return reply;
            }
        }
        if (r.who.encrypts()) {
            s.securityPrivProto = const_cast<oid *>(r.who.privacy == params::PrivacyMode::AES ? api.aes : api.des);
            s.securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
            s.securityPrivKeyLen = USM_PRIV_KU_LEN;
            // The privacy key is derived with the authentication protocol's hash, not with the
            // privacy protocol.
            if (!keyFrom(api, s.securityAuthProto, s.securityAuthProtoLen, r.who.privPhrase, s.securityPrivKey,
                         &s.securityPrivKeyLen)) {
                reply.error = QStringLiteral("the privacy pass phrase cannot be used");
                return reply;
            }
        }
    } else {
        s.version = r.who.version == 1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
        s.community = reinterpret_cast<u_char *>(community.data());
        s.community_len = size_t(community.size());
    }
    // When the open fails, its reason is read from s.s_snmp_errno in the session structure filled
    // in above.
    void *session = api.snmp_sess_open(&s);
    if (!session) {
        reply.error = QString::fromLocal8Bit(api.snmp_api_errstring(s.s_snmp_errno));
        return reply;
    }
    netsnmp_pdu *pdu = api.snmp_pdu_create(r.set ? SNMP_MSG_SET : SNMP_MSG_GET);
    // A GET carries the object with a NULL value; a SET carries the parsed number as an INTEGER or
    // the Latin-1 bytes as an OCTET STRING.
    if (!r.set)
        api.snmp_add_null_var(pdu, name, nameLen);
    else if (r.integer)
        api.snmp_pdu_add_variable(pdu, name, nameLen, ASN_INTEGER, &number, sizeof number);
    else
        api.snmp_pdu_add_variable(pdu, name, nameLen, ASN_OCTET_STR, text.constData(), size_t(text.size()));
    netsnmp_pdu *response = nullptr;
    const int status = api.snmp_sess_synch_response(session, pdu, &response);
    // Success needs a delivered response with no error status and at least one variable; only the
    // first variable is read.
    if (status == STAT_SUCCESS && response && response->errstat == SNMP_ERR_NOERROR && response->variables) {
        reply.ok = true;
        reply.value = shown(api, response->variables);
        const int type = response->variables->type;
        // An agent can answer without an error status yet return an exception such as
        // noSuchObject; that text then becomes the error and ok is false.
        reply.ok = type != SNMP_NOSUCHOBJECT && type != SNMP_NOSUCHINSTANCE && type != SNMP_ENDOFMIBVIEW;
        if (!reply.ok)
            reply.error = reply.value;
    } else if (status == STAT_SUCCESS && response) {
        // The agent answered with an error status, and the library's text for that status is
        // returned.
        reply.error = QString::fromLocal8Bit(api.snmp_errstring(int(response->errstat)));
    } else if (status == STAT_TIMEOUT) {
        reply.error = QStringLiteral("no answer from %1").arg(r.address);
    } else {
        // Any other failure takes the session's own message; SNMP_FREE releases it and leaves a
        // null pointer alone.
        char *message = nullptr;
        int libError = 0;
        int sysError = 0;
        api.snmp_sess_error(session, &sysError, &libError, &message);
        reply.error = QString::fromLocal8Bit(message ? message : "error");
        SNMP_FREE(message);
    }
    // The response belongs to the caller and is freed here; the session is closed on every path
    // that got past its open.
    if (response)
        api.snmp_free_pdu(response);
    api.snmp_sess_close(session);
    return reply;
}

SnmpClient::SnmpClient(QObject *parent) : QObject(parent) {}

SnmpClient::~SnmpClient()
{
    // No thread exists when no request was ever made.
    if (!m_thread)
        return;
    // quit lets the worker finish the exchange under way before wait() returns; the worker is
    // deleted through the thread's finished signal.
    m_thread->quit();
    m_thread->wait();
}

void SnmpClient::request(const SnmpRequest &request)
{
    // The thread starts with the first request: a window that never asks
    // costs nothing.
    if (!m_thread) {
        m_thread = new QThread(this);
        // The worker has no parent so that it can be moved to the thread; the deleteLater on
        // finished disposes of it.
        m_worker = new QObject;
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_thread->start();
    }
    // Raised here on the caller's thread and lowered only in the lambda queued to this object's
    // thread.
    ++m_pending;
    // The request is copied into the lambda and run on the worker's thread. Queued calls run in
    // order there, so replies return in the order asked.
    QMetaObject::invokeMethod(m_worker, [this, request] {
        const SnmpReply reply = snmpExchange(request);
        // The reply is posted back to this object's thread, where answered() is emitted.
        QMetaObject::invokeMethod(this, [this, reply] {
            --m_pending;
            emit answered(reply);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

} // namespace online
