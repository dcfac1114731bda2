/*
 * Runs a Net-SNMP master agent inside the Qt event loop, serving the gateway's data areas. start()
 * shuts out the machine's own Net-SNMP configuration, registers one scalar handler per fixed
 * object, data block and configured object, and installs access control from a post-read-config
 * callback; for SNMPv3 it then creates the one user. Private::handle answers GETs from DataAreas,
 * checks SETs in the reserve phase and stores them in the commit phase, emitting a set or refused
 * event. pump() mirrors the library's sockets onto QSocketNotifiers and its next timeout onto a
 * single-shot timer, and readSocket() and onTimeout() feed the library and pump again. Because the
 * library's state is process-wide, the running agent is reached through g_agent, and notifications
 * go out through trap sessions cached per community.
 */
#include "sim/SnmpAgent.h"

#include "core/devfiles/MibOids.h"
#include "core/params/SnmpCredentials.h"
#include "sim/DataAreas.h"

#include <QSocketNotifier>
#include <QTemporaryDir>
#include <deque>
#include <map>
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/library/large_fd_set.h>
#include <net-snmp/library/snmpUDPDomain.h>

namespace sim {

namespace {

// The same name is used for init_agent(), init_snmp() and snmp_shutdown().
constexpr const char *kAppName = "tessel-sim";
// The data blocks bufferinblk<n> / bufferoutblk<n> are consecutive slices of
// this many bytes of their area (8 x 180 = 1440, the default area size).
constexpr int kBlockBytes = 180;

// Copies the arcs into Net-SNMP's oid type for the library calls.
std::vector<oid> toOid(const miboid::Oid &arcs)
{
    return std::vector<oid>(arcs.begin(), arcs.end());
}

// Standard error of a refused value.
int errorStatus(SetError e)
{
    switch (e) {
    case SetError::WrongType: return SNMP_ERR_WRONGTYPE;
    case SetError::WrongLength: return SNMP_ERR_WRONGLENGTH;
    case SetError::WrongValue: return SNMP_ERR_WRONGVALUE;
    // SetError::None, and any value not listed, maps to no error.
    case SetError::None: break;
    }
    return SNMP_ERR_NOERROR;
}

// The manager's address of the request being handled ("127.0.0.1").
QString sourceOf(netsnmp_agent_request_info *reqinfo)
{
    netsnmp_agent_session *asp = reqinfo ? reqinfo->asp : nullptr;
    if (!asp || !asp->pdu || !asp->session)
        return QStringLiteral("?");
    netsnmp_transport *t = snmp_sess_transport(snmp_sess_pointer(asp->session));
    if (!t || !t->f_fmtaddr)
        return QStringLiteral("?");
    // The text comes from the transport's formatter and is freed with SNMP_FREE once copied.
    char *s = t->f_fmtaddr(t, asp->pdu->transport_data, asp->pdu->transport_data_length);
    if (!s)
        return QStringLiteral("?");
    const QString text = QString::fromLatin1(s);
    SNMP_FREE(s);
    // "UDP: [127.0.0.1]:40000->[127.0.0.1]:1161"
    const qsizetype a = text.indexOf(QLatin1Char('['));
    const qsizetype b = text.indexOf(QLatin1Char(']'), a);
    return a >= 0 && b > a ? text.mid(a + 1, b - a - 1) : text;
}

// Net-SNMP's own messages of warning level and worse, as warning lines.
// The one agent of the process (Net-SNMP keeps its state in the process).
SnmpAgent *g_agent = nullptr;

// Registered in start(); the message is flattened to one line and emitted as a warning only while
// an agent is set in g_agent.
int logCallback(int, int, void *serverarg, void *)
{
    auto *message = static_cast<snmp_log_message *>(serverarg);
    if (g_agent && message && message->msg)
        emit g_agent->event(makeWarning(QString::fromLocal8Bit(message->msg).simplified()));
    return 0;
}

// The entry is created in the library's view table and filled in place; nothing happens if
// creation fails.
void addView(const char *name, const miboid::Oid &subtree)
{
    std::vector<oid> o = toOid(subtree);
    vacm_viewEntry *v = vacm_createViewEntry(name, o.data(), o.size());
    if (!v)
        return;
    std::memset(v->viewMask, 0xff, sizeof v->viewMask);
    // With a zero-length mask every arc of the subtree is significant, so the view includes
    // exactly that subtree.
    v->viewMaskLen = 0;
    v->viewType = SNMP_VIEW_INCLUDED;
    v->viewStorageType = SNMP_STORAGE_PERMANENT;
    v->viewStatus = SNMP_ROW_ACTIVE;
    SNMP_FREE(v->reserved);
}

// Puts a security name of the given model into a group, in the library's table.
void addGroup(int model, const char *securityName, const char *group)
{
    vacm_groupEntry *g = vacm_createGroupEntry(model, securityName);
    if (!g)
        return;
    strlcpy(g->groupName, group, sizeof g->groupName);
    g->storageType = SNMP_STORAGE_PERMANENT;
    g->status = SNMP_ROW_ACTIVE;
    SNMP_FREE(g->reserved);
}

void addAccess(const char *group, int model, int level, const char *readView, const char *writeView)
{
    // The empty context prefix with exact matching gives access only in the default context; the
    // notify view is "none".
    vacm_accessEntry *a = vacm_createAccessEntry(group, "", model, level);
    if (!a)
        return;
    strlcpy(a->views[VACM_VIEW_READ], readView, sizeof a->views[VACM_VIEW_READ]);
    strlcpy(a->views[VACM_VIEW_WRITE], writeView, sizeof a->views[VACM_VIEW_WRITE]);
    strlcpy(a->views[VACM_VIEW_NOTIFY], "none", sizeof a->views[VACM_VIEW_NOTIFY]);
    a->contextMatch = CONTEXT_MATCH_EXACT;
    a->storageType = SNMP_STORAGE_PERMANENT;
    a->status = SNMP_ROW_ACTIVE;
    SNMP_FREE(a->reserved);
}

// The fixed objects every community and the user may read.
QList<miboid::Oid> fixedObjects()
{
    QList<miboid::Oid> out = {miboid::helloString(), miboid::countIn(), miboid::countOut()};
    // The loop adds both blocks of each number, read and write.
    for (int n = 1; n <= int(miboid::kBlockCount); ++n) {
        out.append(miboid::block(false, n));
        out.append(miboid::block(true, n));
    }
    return out;
}

// block(true, n) are the write blocks; blockRange() maps them onto the input area.
QList<miboid::Oid> writableBlocks()
{
    QList<miboid::Oid> out;
    for (int n = 1; n <= int(miboid::kBlockCount); ++n)
        out.append(miboid::block(true, n));
    return out;
}

// Why nothing can listen on `e`, as the system says it ("Address already in
// use"), found by trying once more with a plain socket.
QString bindFailure(const Endpoint &e)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    inet_pton(AF_INET, e.address.toLatin1().constData(), &a.sin_addr);
    // Kept when the retry binds after all, for instance when the port was freed in the meantime.
    QString reason = QStringLiteral("the address cannot be used");
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return reason;
}

} // namespace

// One registered object of the tree.
struct Node
{
    enum class Kind { HelloString, CountIn, CountOut, Block, Object };
    // Set by registerNode() to the Private that owns the node; handle() reaches the agent through
    // it.
    SnmpAgent::Private *d = nullptr;
    Kind kind = Kind::Object;
    bool write = false;
    int index = 0; // block n, or object k
};

struct SnmpAgent::Private
{
    SnmpAgent *q = nullptr;
    const GatewayConfig *config = nullptr;
    // The agent's version, user, level, protocols and pass phrases, by the
    // rules the configurator's manager uses too.
    params::SnmpCredentials credentials;
    DataAreas *areas = nullptr;
    // A deque, because push_back keeps existing elements in place: each handler's myvoid points at
    // its Node for the agent's whole life.
    std::deque<Node> nodes;
    Endpoint listen;
    Endpoint traps;
    // An empty private directory used as the MIB directory and as the persistent and configuration
    // directory, so nothing is read from or saved to the machine.
    QTemporaryDir stateDir;
    bool initialised = false;
    std::map<QByteArray, netsnmp_session *> trapSessions; // by community; "" for v3

    const SnmpObject &object(const Node &n) const
    {
        // index is the object's number k and is looked up as entry k-1 of its list, so object k
        // must sit at position k-1.
        return (n.write ? config->writeObjects : config->readObjects)[n.index - 1];
    }

    // Block n of an area: offset and length (0 past the area's end).
    std::pair<int, int> blockRange(bool write, int n) const
    {
        // Write blocks cover the input area, read blocks the output area.
        const int size = areas->size(write ? Area::Input : Area::Output);
        const int start = (n - 1) * kBlockBytes;
        // With a 1000-byte area, block 6 starts at 900 with length qBound(0, 100, 180) = 100, and
        // block 7 starts at 1080 with length 0.
        return {start, qBound(0, size - start, kBlockBytes)};
    }

    void answer(const Node &n, netsnmp_variable_list *vb) const
    {
        switch (n.kind) {
        case Node::Kind::HelloString: {
            const QByteArray name = config->stationName().toLatin1();
            snmp_set_var_typed_value(vb, ASN_OCTET_STR, name.constData(), size_t(name.size()));
            return;
        }
        case Node::Kind::CountIn:
        case Node::Kind::CountOut: {
            // The counts are the numbers of configured read and write objects.
            const long count = n.kind == Node::Kind::CountIn ? config->readObjects.size() : config->writeObjects.size();
            snmp_set_var_typed_value(vb, ASN_INTEGER, &count, sizeof count);
            return;
        }
        case Node::Kind::Block: {
            const auto [start, length] = blockRange(n.write, n.index);
            // A block past the area's end reads as an empty string.
            const QByteArray bytes = areas->read(n.write ? Area::Input : Area::Output, start, length);
            snmp_set_var_typed_value(vb, ASN_OCTET_STR, bytes.constData(), size_t(bytes.size()));
            return;
        }
        case Node::Kind::Object: {
            const SnmpValue v = readValue(*areas, object(n));
            if (v.isInt) {
                const long value = v.integer;
                snmp_set_var_typed_value(vb, ASN_INTEGER, &value, sizeof value);
            } else {
                snmp_set_var_typed_value(vb, ASN_OCTET_STR, v.octets.constData(), size_t(v.octets.size()));
            }
            return;
        }
        }
    }

    static QByteArray octets(const netsnmp_variable_list *vb)
    {
        // Copies the varbind's bytes, so the result does not point into the request.
        return QByteArray(reinterpret_cast<const char *>(vb->val.string), qsizetype(vb->val_len));
    }

    // What a SET would store, or why it is refused.
    FieldValue check(const Node &n, const netsnmp_variable_list *vb) const
    {
        if (n.kind == Node::Kind::Block) {
            if (vb->type != ASN_OCTET_STR)
                return wrongType();
            FieldValue v;
            // A value longer than the block's range is refused; a shorter one is accepted and
            // written from the block's start.
            if (qsizetype(vb->val_len) > blockRange(true, n.index).second)
                v.error = SetError::WrongLength;
            else
                v.bytes = octets(vb);
            return v;
        }
        const SnmpObject &o = object(n);
        // The null test keeps an integer varbind without a value from being dereferenced; such a
        // varbind falls to wrongType().
        if (vb->type == ASN_INTEGER && vb->val.integer)
            return checkInteger(o, *vb->val.integer);
        if (vb->type == ASN_OCTET_STR)
            return checkOctets(o, octets(vb));
        return wrongType();
    }

    QString setName(const Node &n) const
    {
        return n.kind == Node::Kind::Block ? QStringLiteral("block %1").arg(n.index) : QString::number(n.index);
    }

    // The commit phase gets only the varbind, so the value is checked again here. An object shows
    // its value as it reads back after storing; a block shows the bytes written in upper-case hex,
    // e.g. "0A 1B".
    void commit(const Node &n, const netsnmp_variable_list *vb, const QString &from)
    {
        const FieldValue v = check(n, vb);
        QString shown;
        if (n.kind == Node::Kind::Block) {
            areas->write(Area::Input, blockRange(true, n.index).first, v.bytes);
            shown = QString::fromLatin1(v.bytes.toHex(' ').toUpper());
        } else {
            storeValue(*areas, object(n), v);
            shown = valueText(readValue(*areas, object(n)));
        }
        QJsonObject fields{{simlink::key::kFrom, from}, {simlink::key::kValue, shown}};
        fields.insert(n.kind == Node::Kind::Block ? simlink::key::kBlock : simlink::key::kK, n.index);
        emit q->event(makeEvent(simlink::EventKind::Set,
                                QStringLiteral("set %1 from %2 value %3").arg(setName(n), from, shown), fields));
    }

    // Emitted from the reserve phase, with the error's name, for each refused varbind.
    void refused(const Node &n, SetError e, const QString &from)
    {
        QJsonObject fields{{simlink::key::kFrom, from}, {simlink::key::kError, setErrorName(e)}};
        fields.insert(n.kind == Node::Kind::Block ? simlink::key::kBlock : simlink::key::kK, n.index);
        emit q->event(makeEvent(simlink::EventKind::SetRefused,
                                QStringLiteral("set %1 from %2 refused: %3").arg(setName(n), from, setErrorName(e)),
                                fields));
    }

    // The one handler of every registered node; myvoid gives the Node that the request is for.
    // Each request not yet processed is handled by mode: a GET is answered, the first reserve
    // phase checks a SET and marks the request's error, and the commit phase stores it. All other
    // modes are ignored. The function itself always returns no error; failures are set on each
    // request.
    static int handle(netsnmp_mib_handler *handler, netsnmp_handler_registration *,
                      netsnmp_agent_request_info *reqinfo, netsnmp_request_info *requests)
    {
        auto *n = static_cast<Node *>(handler->myvoid);
        for (netsnmp_request_info *r = requests; r; r = r->next) {
            if (r->processed)
                continue;
            switch (reqinfo->mode) {
            case MODE_GET:
                n->d->answer(*n, r->requestvb);
                break;
            case MODE_SET_RESERVE1: {
                const FieldValue v = n->d->check(*n, r->requestvb);
                if (v.error != SetError::None) {
                    // An error set in the first reserve phase makes the library stop the SET
                    // before any commit, so refused values are never stored.
                    netsnmp_set_request_error(reqinfo, r, errorStatus(v.error));
                    n->d->refused(*n, v.error, sourceOf(reqinfo));
                }
                break;
            }
            case MODE_SET_COMMIT:
                n->d->commit(*n, r->requestvb, sourceOf(reqinfo));
                break;
            default:
                break;
            }
        }
        return SNMP_ERR_NOERROR;
    }

    // The node goes into the deque before the registration, and stays there even when registration
    // fails. Writable nodes get read-write handlers; the scalar helper serves the object's
    // instance .0.
    bool registerNode(const miboid::Oid &arcs, Node node, bool writable)
    {
        nodes.push_back(node);
        nodes.back().d = this;
        std::vector<oid> o = toOid(arcs);
        const QByteArray name = miboid::dotted(arcs).toLatin1();
        netsnmp_handler_registration *reg = netsnmp_create_handler_registration(
            name.constData(), &Private::handle, o.data(), o.size(), writable ? HANDLER_CAN_RWRITE : HANDLER_CAN_RONLY);
        if (!reg)
            return false;
        reg->handler->myvoid = &nodes.back();
        return netsnmp_register_scalar(reg) == MIB_REGISTERED_OK;
    }

    // ok &= keeps registering after a failure; the result is false if any registration failed.
    bool registerTree()
    {
        bool ok = registerNode(miboid::helloString(), {nullptr, Node::Kind::HelloString, false, 0}, false);
        ok &= registerNode(miboid::countIn(), {nullptr, Node::Kind::CountIn, false, 0}, false);
        ok &= registerNode(miboid::countOut(), {nullptr, Node::Kind::CountOut, false, 0}, false);
        for (int n = 1; n <= int(miboid::kBlockCount); ++n) {
            ok &= registerNode(miboid::block(false, n), {nullptr, Node::Kind::Block, false, n}, false);
            ok &= registerNode(miboid::block(true, n), {nullptr, Node::Kind::Block, true, n}, true);
        }
        for (const SnmpObject &o : config->readObjects)
            ok &= registerNode(miboid::object(false, o.number), {nullptr, Node::Kind::Object, false, o.number}, false);
        for (const SnmpObject &o : config->writeObjects)
            ok &= registerNode(miboid::object(true, o.number), {nullptr, Node::Kind::Object, true, o.number}, true);
        return ok;
    }

    // v1/v2c: one security name, group and pair of views per community; an
    // object is in the views of its own community only.
    void setUpCommunities(int model)
    {
        // The distinct non-empty communities in the order they first appear; an object with an
        // empty community is in no community's view.
        QList<QByteArray> communities;
        for (const auto *list : {&config->readObjects, &config->writeObjects})
            for (const SnmpObject &o : *list)
                if (!o.community.isEmpty() && !communities.contains(o.community))
                    communities.append(o.community);
        in_addr any{};
        any.s_addr = htonl(INADDR_ANY);
        for (qsizetype i = 0; i < communities.size(); ++i) {
            // Community i from 0 gets security name "c<i+1>", group "g", read view "r" and write
            // view "w" on that name: the first is c1, gc1, rc1, wc1.
            const QByteArray sec = "c" + QByteArray::number(i + 1);
            const QByteArray group = "g" + sec;
            const QByteArray readView = "r" + sec;
            const QByteArray writeView = "w" + sec;
            in_addr network = any;
            in_addr mask = any;
            netsnmp_udp_com2SecEntry_create(nullptr, communities[i].constData(), sec.constData(), nullptr, &network,
                                            &mask, 0);
            addGroup(model, sec.constData(), group.constData());
            bool writes = false;
            // Every community may read the fixed objects and all blocks.
            for (const miboid::Oid &f : fixedObjects())
                addView(readView.constData(), f);
            for (const SnmpObject &o : config->readObjects)
                if (o.community == communities[i])
                    addView(readView.constData(), miboid::object(false, o.number));
            for (const SnmpObject &o : config->writeObjects)
                if (o.community == communities[i]) {
                    // A community's write objects are both readable and writable through it.
                    addView(readView.constData(), miboid::object(true, o.number));
                    addView(writeView.constData(), miboid::object(true, o.number));
                    writes = true;
                }
            // Only communities that own a write object may write the blocks.
            if (writes)
                for (const miboid::Oid &b : writableBlocks())
                    addView(writeView.constData(), b);
            // A community without a write object gets the write view "none".
            addAccess(group.constData(), model, SNMP_SEC_LEVEL_NOAUTH, readView.constData(),
                      writes ? writeView.constData() : "none");
        }
    }

    int securityLevel() const
    {
        switch (credentials.level) {
        case params::SecurityLevel::NoAuthNoPriv: return SNMP_SEC_LEVEL_NOAUTH;
        case params::SecurityLevel::AuthNoPriv: return SNMP_SEC_LEVEL_AUTHNOPRIV;
        case params::SecurityLevel::AuthPriv: return SNMP_SEC_LEVEL_AUTHPRIV;
        }
        // The fallback for a level outside the three above.
        return SNMP_SEC_LEVEL_NOAUTH;
    }

    const oid *authProtocol(size_t *len) const
    {
        *len = USM_AUTH_PROTO_SHA_LEN;
        // Anything but SHA uses MD5.
        return credentials.auth == params::AuthMode::SHA ? usmHMACSHA1AuthProtocol : usmHMACMD5AuthProtocol;
    }

    const oid *privProtocol(size_t *len) const
    {
        *len = USM_PRIV_PROTO_AES_LEN;
        // Anything but AES uses DES.
        return credentials.privacy == params::PrivacyMode::AES ? usmAESPrivProtocol : usmDESPrivProtocol;
    }

    // Turns the pass phrase into a key with generate_Ku(), then localises it to the engine ID with
    // generate_kul(). The result is copied into a malloc'd buffer handed to the caller's pointers,
    // so the user that holds it owns it.
    static bool localizedKey(const oid *hash, size_t hashLen, const QByteArray &phrase, const u_char *engine,
                             size_t engineLen, u_char **key, size_t *keyLen)
    {
        u_char ku[USM_LENGTH_KU_HASHBLOCK];
        size_t kuLen = sizeof ku;
        if (generate_Ku(hash, u_int(hashLen), reinterpret_cast<const u_char *>(phrase.constData()),
                        size_t(phrase.size()), ku, &kuLen) != SNMPERR_SUCCESS)
            return false;
        u_char kul[USM_LENGTH_KU_HASHBLOCK];
        size_t kulLen = sizeof kul;
        if (generate_kul(hash, u_int(hashLen), engine, engineLen, ku, kuLen, kul, &kulLen) != SNMPERR_SUCCESS)
            return false;
        *key = static_cast<u_char *>(malloc(kulLen));
        std::memcpy(*key, kul, kulLen);
        *keyLen = kulLen;
        return true;
    }

    // v3: the one user, with its level, protocols and pass phrases, reads
    // every object and writes every write object and the written blocks.
    bool setUpUser(QString *error)
    {
        // Keeps the credentials' shortest allowed pass phrase equal to the library's minimum.
        static_assert(params::SnmpCredentials::kShortestPassPhrase == USM_LENGTH_P_MIN);
        *error = credentials.v3Problem();
        if (!error->isEmpty())
            return false;
        const QByteArray &name = credentials.user;
        const int level = securityLevel();
        u_char engine[SNMP_MAXBUF_SMALL];
        // The engine ID exists only once init_snmp() has run, which is why start() calls this
        // afterwards.
        const size_t engineLen = snmpv3_get_engineID(engine, sizeof engine);
        usmUser *user = usm_create_user();
        user->name = strdup(name.constData());
        user->secName = strdup(name.constData());
        user->engineID = static_cast<u_char *>(malloc(engineLen));
        std::memcpy(user->engineID, engine, engineLen);
        user->engineIDLen = engineLen;
        // A noAuthNoPriv user gets no protocols and no keys.
        if (level != SNMP_SEC_LEVEL_NOAUTH) {
            size_t hashLen = 0;
            const oid *hash = authProtocol(&hashLen);
            SNMP_FREE(user->authProtocol);
            user->authProtocol = snmp_duplicate_objid(hash, hashLen);
            user->authProtocolLen = hashLen;
            if (!localizedKey(hash, hashLen, credentials.authPhrase, engine, engineLen, &user->authKey, &user->authKeyLen)) {
                // On a failed key the half-built user is freed and never added.
                usm_free_user(user);
                *error = QStringLiteral("the SNMPv3 authentication key could not be made");
                return false;
            }
            if (level == SNMP_SEC_LEVEL_AUTHPRIV) {
                size_t privLen = 0;
                const oid *priv = privProtocol(&privLen);
                SNMP_FREE(user->privProtocol);
                user->privProtocol = snmp_duplicate_objid(priv, privLen);
                user->privProtocolLen = privLen;
                // The privacy key is localised with the authentication hash as well.
                if (!localizedKey(hash, hashLen, credentials.privPhrase, engine, engineLen, &user->privKey,
                                  &user->privKeyLen)) {
                    usm_free_user(user);
                    *error = QStringLiteral("the SNMPv3 privacy key could not be made");
                    return false;
                }
                // The localised key is cut to the privacy protocol's proper length: a 20-byte
                // SHA-1 key for AES-128 keeps its first 16 bytes.
                const int proper = sc_get_properlength(priv, u_int(privLen));
                if (proper > 0 && user->privKeyLen > size_t(proper))
                    user->privKeyLen = size_t(proper);
            }
        }
        user->userStatus = RS_ACTIVE;
        // The user is active and read-only, and once added, it is the library's.
        user->userStorageType = ST_READONLY;
        usm_add_user(user);
        return true;
    }

    void setUpUserAccess()
    {
        const QByteArray &name = credentials.user;
        // The one user is alone in group "gv3"; rv3 and wv3 are its read and write views.
        addGroup(SNMP_SEC_MODEL_USM, name.constData(), "gv3");
        for (const miboid::Oid &f : fixedObjects())
            addView("rv3", f);
        for (const SnmpObject &o : config->readObjects)
            addView("rv3", miboid::object(false, o.number));
        for (const SnmpObject &o : config->writeObjects) {
            addView("rv3", miboid::object(true, o.number));
            addView("wv3", miboid::object(true, o.number));
        }
        // All write blocks are writable for the user, unlike communities, which need a write
        // object of their own.
        for (const miboid::Oid &b : writableBlocks())
            addView("wv3", b);
        // Access requires the user's configured security level.
        addAccess("gv3", SNMP_SEC_MODEL_USM, securityLevel(), "rv3", "wv3");
    }

    static int setUpAccess(int, int, void *, void *)
    {
        if (!g_agent)
            return SNMPERR_SUCCESS;
        Private *self = g_agent->d.get();
        // Version 3 sets up the user's access; any other version sets up communities, version 1
        // with the SNMPv1 model and the rest with SNMPv2c.
        if (self->q->version() == 3)
            self->setUpUserAccess();
        else
            self->setUpCommunities(self->q->version() == 1 ? SNMP_SEC_MODEL_SNMPv1 : SNMP_SEC_MODEL_SNMPv2c);
        return SNMPERR_SUCCESS;
    }

    netsnmp_session *trapSession(const QByteArray &community)
    {
        const int version = q->version();
        // Under v3 every notification shares one session, kept under the empty key.
        const QByteArray key = version == 3 ? QByteArray() : community;
        if (auto it = trapSessions.find(key); it != trapSessions.end())
            return it->second;
        netsnmp_session s;
        snmp_sess_init(&s);
        const QByteArray peer = "udp:" + traps.text().toLatin1();
        // snmp_open() copies the session's fields, so pointers into the local peer, user and
        // engine buffers only need to last this call.
        s.peername = const_cast<char *>(peer.constData());
        QByteArray user = credentials.user;
        u_char engine[SNMP_MAXBUF_SMALL];
        size_t engineLen = 0;
        if (version == 3) {
            s.version = SNMP_VERSION_3;
            s.securityName = user.data();
            s.securityNameLen = size_t(user.size());
            s.securityLevel = securityLevel();
            s.securityModel = SNMP_SEC_MODEL_USM;
            engineLen = snmpv3_get_engineID(engine, sizeof engine);
            s.securityEngineID = engine;
            s.securityEngineIDLen = engineLen;
            s.contextEngineID = engine;
            s.contextEngineIDLen = engineLen;
            // The agent's own engine ID is used, so there is no engine ID discovery before
            // sending.
            s.flags |= SNMP_FLAGS_DONT_PROBE;
            size_t len = 0;
            s.securityAuthProto = const_cast<oid *>(authProtocol(&len));
            s.securityAuthProtoLen = len;
            s.securityPrivProto = const_cast<oid *>(privProtocol(&len));
            s.securityPrivProtoLen = len;
        } else {
            s.version = version == 1 ? SNMP_VERSION_1 : SNMP_VERSION_2c;
            s.community = reinterpret_cast<u_char *>(const_cast<char *>(community.constData()));
            s.community_len = size_t(community.size());
        }
        netsnmp_session *opened = snmp_open(&s);
        // Only opened sessions are cached; after a failure the next call tries again.
        if (opened)
            trapSessions[key] = opened;
        return opened;
    }
};

// The agent keeps references to the configuration and the areas, so both must outlive it. The
// credentials are derived once here, and the single-shot timer stands for the library's next
// timeout.
SnmpAgent::SnmpAgent(const GatewayConfig &config, DataAreas &areas, QObject *parent)
    : QObject(parent), m_config(config), m_areas(areas), d(std::make_unique<Private>())
{
    d->q = this;
    d->config = &config;
    d->credentials = params::SnmpCredentials::fromParams(config.comm);
    d->areas = &areas;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnmpAgent::onTimeout);
}

SnmpAgent::~SnmpAgent()
{
    // The notifiers go before the library shuts down and closes the sockets they watch.
    qDeleteAll(m_notifiers);
    m_notifiers.clear();
    // The library is shut down only if start() got as far as init_snmp(); the trap sessions are
    // closed before it.
    if (d->initialised) {
        for (auto &[key, session] : d->trapSessions)
            snmp_close(session);
        d->trapSessions.clear();
        shutdown_master_agent();
        snmp_shutdown(kAppName);
    }
    // Cleared only if this is the agent recorded there.
    if (g_agent == this)
        g_agent = nullptr;
}

int SnmpAgent::version() const
{
    return d->credentials.version;
}

QString SnmpAgent::engineIdHex() const
{
    // Before start() there is no engine ID, and the result is empty.
    if (!d->initialised)
        return {};
    u_char engine[SNMP_MAXBUF_SMALL];
    const size_t len = snmpv3_get_engineID(engine, sizeof engine);
    // The engine ID's bytes in upper-case hex, two digits a byte.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(engine), qsizetype(len)).toHex().toUpper());
}

bool SnmpAgent::start(const Endpoint &listen, const Endpoint &traps, QString *error)
{
    if (d->initialised) {
        *error = QStringLiteral("the SNMP agent runs already");
        return false;
    }
    d->listen = listen;
    d->traps = traps;
    // Set before any library call, so the log and access callbacks find this agent.
    g_agent = this;

    // Nothing from this machine's Net-SNMP configuration, MIB files or saved
    // state: the agent is what the project says and nothing else.
    qputenv("MIBS", "");
    qputenv("MIBDIRS", d->stateDir.path().toLocal8Bit());
    // Role 0 makes this a master agent; AgentX master is off, so it listens on no AgentX socket.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_MASTER, 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_NO_ROOT_ACCESS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    // Alarms are not driven by signals; run_alarms() is called from readSocket() and onTimeout()
    // instead.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_NO_TOKEN_WARNINGS, 1);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR,
                          d->stateDir.path().toLocal8Bit().constData());
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR,
                          d->stateDir.path().toLocal8Bit().constData());
    // The agent listens only on the given endpoint, over UDP.
    const QByteArray ports = "udp:" + listen.text().toLatin1();
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, ports.constData());

    // Only warnings and worse reach the library's logging callback, and so logCallback().
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_CALLBACK, LOG_WARNING);
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, logCallback, nullptr);

    // None of the library's own sub-agent protocols: its SMUX module would
    // listen on TCP port 199 of every interface (and warn when a second
    // simulator finds it taken). The agent listens where it is told, only.
    static char noSubAgents[] = "-smux";
    add_to_init_list(noSubAgents);
    // init_agent() comes before the handlers are registered.
    init_agent(kAppName);
    if (!d->registerTree()) {
        *error = QStringLiteral("the MIB's objects could not be registered");
        return false;
    }
    // The access control goes in once the library has read (and so
    // cleared) its configuration, before anything checks it; the SNMPv3
    // user needs the engine ID, known once the library has started.
    // (The library frees a callback's client argument when it shuts down,
    // so the agent is found through g_agent, not passed.)
    netsnmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_POST_READ_CONFIG, &Private::setUpAccess, nullptr,
                              NETSNMP_CALLBACK_HIGHEST_PRIORITY);
    // init_snmp() runs the post-read-config callbacks, so the access control is installed here.
    init_snmp(kAppName);
    // Set before the user and listener are made, so the destructor shuts the library down even if
    // the listener then fails.
    d->initialised = true;
    if (version() == 3) {
        // A user the library cannot take leaves the agent refusing every
        // request; the rest of the gateway runs all the same.
        QString why;
        if (!d->setUpUser(&why))
            emit event(makeWarning(why + QStringLiteral("; every SNMP request is refused")));
    }

    // init_master_agent() opens the listening socket; when it fails, bindFailure() supplies the
    // system's reason.
    if (init_master_agent() != 0) {
        *error = QStringLiteral("cannot listen on %1 (SNMP, UDP): %2").arg(listen.text(), bindFailure(listen));
        return false;
    }
    // Hands the library's new sockets and timeout to the Qt event loop.
    pump();
    return true;
}

bool SnmpAgent::sendNotification(int k, const QString &reason, QString *error)
{
    // k is a 1-based read object number; 0 or more than the number of read objects is refused.
    if (k < 1 || k > m_config.readObjects.size()) {
        if (error)
            *error = QStringLiteral("no read object %1").arg(k);
        return false;
    }
    const SnmpObject &o = m_config.readObjects[k - 1];
    netsnmp_session *session = d->trapSession(o.community);
    if (!session) {
        if (error)
            *error = QStringLiteral("cannot send to %1").arg(d->traps.text());
        return false;
    }
    const std::vector<oid> trapOid = toOid(miboid::notification(k));
    std::vector<oid> valueOid = toOid(miboid::object(false, k));
    valueOid.push_back(0);
    netsnmp_pdu *pdu = nullptr;
    // A v1 trap carries the enterprise OID, an enterprise-specific type k, the uptime and, as
    // agent address, the listen address.
    if (version() == 1) {
        pdu = snmp_pdu_create(SNMP_MSG_TRAP);
        const std::vector<oid> enterprise = toOid(miboid::trapsVal());
        pdu->enterprise = snmp_duplicate_objid(enterprise.data(), enterprise.size());
        pdu->enterprise_length = enterprise.size();
        pdu->trap_type = SNMP_TRAP_ENTERPRISESPECIFIC;
        pdu->specific_type = k;
        pdu->time = netsnmp_get_agent_uptime();
        in_addr_t agent = inet_addr(d->listen.address.toLatin1().constData());
        std::memcpy(pdu->agent_addr, &agent, 4);
    } else {
        pdu = snmp_pdu_create(SNMP_MSG_TRAP2);
        // A v2c or v3 notification starts with sysUpTime.0 and snmpTrapOID.0, the latter set to
        // the notification's OID.
        static const oid sysUpTime[] = {1, 3, 6, 1, 2, 1, 1, 3, 0};
        static const oid snmpTrapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
        const u_long uptime = netsnmp_get_agent_uptime();
        snmp_pdu_add_variable(pdu, sysUpTime, OID_LENGTH(sysUpTime), ASN_TIMETICKS, &uptime, sizeof uptime);
        snmp_pdu_add_variable(pdu, snmpTrapOid, OID_LENGTH(snmpTrapOid), ASN_OBJECT_ID, trapOid.data(),
                              trapOid.size() * sizeof(oid));
    }
    // The value varbind is the object's instance .0 with its current value, read when the trap is
    // sent.
    const SnmpValue v = readValue(m_areas, o);
    if (v.isInt) {
        const long value = v.integer;
        snmp_pdu_add_variable(pdu, valueOid.data(), valueOid.size(), ASN_INTEGER, &value, sizeof value);
    } else {
        snmp_pdu_add_variable(pdu, valueOid.data(), valueOid.size(), ASN_OCTET_STR, v.octets.constData(),
                              size_t(v.octets.size()));
    }
    if (!snmp_send(session, pdu)) {
        // On a failed send the library keeps no hold on the PDU, so it is freed here.
        snmp_free_pdu(pdu);
        if (error)
            *error = QStringLiteral("notification %1 not sent: %2").arg(k).arg(QString::fromLatin1(snmp_api_errstring(session->s_snmp_errno)));
        return false;
    }
    emit event(makeEvent(simlink::EventKind::Trap,
                         QStringLiteral("trap %1 sent on %2 value %3").arg(k).arg(reason, valueText(v)),
                         {{simlink::key::kK, k}, {simlink::key::kReason, reason},
                          {simlink::key::kTo, d->traps.text()}, {simlink::key::kValue, valueText(v)}}));
    // A send can open a socket or change the library's next timeout, so the notifiers and timer
    // are brought up to date.
    pump();
    return true;
}

void SnmpAgent::pump()
{
    int numfds = 0;
    netsnmp_large_fd_set fdset;
    netsnmp_large_fd_set_init(&fdset, FD_SETSIZE);
    timeval tv{};
    int block = 1;
    // block set to 1 means the library wants no timeout; otherwise tv holds the time until its
    // next one.
    snmp_select_info2(&numfds, &fdset, &tv, &block);
    QSet<int> wanted;
    for (int fd = 0; fd < numfds; ++fd)
        if (NETSNMP_LARGE_FD_ISSET(fd, &fdset))
            wanted.insert(fd);
    netsnmp_large_fd_set_cleanup(&fdset);
    // Notifiers for sockets the library no longer lists are deleted; each newly listed socket gets
    // one that calls readSocket().
    for (auto it = m_notifiers.begin(); it != m_notifiers.end();) {
        if (!wanted.contains(it.key())) {
            delete it.value();
            it = m_notifiers.erase(it);
        } else {
            ++it;
        }
    }
    for (int fd : wanted) {
        if (m_notifiers.contains(fd))
            continue;
        auto *n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, this, [this, fd] { readSocket(fd); });
        m_notifiers.insert(fd, n);
    }
    if (block)
        m_timer.stop();
    else
        m_timer.start(int(qMin<qint64>(qint64(tv.tv_sec) * 1000 + tv.tv_usec / 1000, 3600000)));
}

void SnmpAgent::readSocket(int fd)
{
    netsnmp_large_fd_set fdset;
    netsnmp_large_fd_set_init(&fdset, FD_SETSIZE);
    // Only the socket that became readable is passed to snmp_read2().
    NETSNMP_LARGE_FD_SET(fd, &fdset);
    snmp_read2(&fdset);
    netsnmp_large_fd_set_cleanup(&fdset);
    // After reading, due alarms and outstanding agent requests are processed, then the pump is run
    // again.
    run_alarms();
    netsnmp_check_outstanding_agent_requests();
    pump();
}

void SnmpAgent::onTimeout()
{
    // snmp_timeout() handles the library's timed-out requests; the same follow-up as readSocket()
    // comes after it.
    snmp_timeout();
    run_alarms();
    netsnmp_check_outstanding_agent_requests();
    pump();
}

} // namespace sim
