#include "core/devfiles/Eds.h"

#include "ProductIdentity.h"
#include "core/base/AtomicFile.h"
#include "core/base/Paths.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"
#include "core/base/FileNames.h"

#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cstring>
#include <optional>

namespace devfiles {

namespace {

const char *const kDescription = "Converter CANopen / SNMP Agent";

// Variable letters of the PDO data objects, by PDO position.
const char *const kReceiveLetters[kPdoListCapacity] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  //
    "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "al", //
    "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
const char *const kTransmitLetters[kPdoListCapacity] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  //
    "ca", "cb", "cc", "cd", "ce", "cf", "cg", "ch", "ci", "cl", //
    "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

QByteArray hex(quint32 v, int digits)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(digits, '0');
}
QByteArray hex2(quint32 v) { return hex(v, 2); }
QByteArray hex4(quint32 v) { return hex(v, 4); }
QByteArray hex8(quint32 v) { return hex(v, 8); }
QByteArray dec(qint64 v) { return QByteArray::number(v); }
QByteArray subText(quint32 v) { return QByteArray::number(v, 16).toUpper(); }

// The product number: the last three digits of the product code.
QByteArray productNumber()
{
    return QByteArray(product::kSoftwareCode).right(3);
}

class Lines
{
public:
    void add(const QByteArray &line)
    {
        m_text += line;
        m_text += "\r\n";
    }
    void key(const char *name, const QByteArray &value)
    {
        m_text += name;
        m_text += '=';
        m_text += value;
        m_text += "\r\n";
    }
    QByteArray text() const { return m_text; }

    // A simple entry; DefaultValue is left out when `defaultValue` is empty.
    void entry(const QByteArray &header, const QByteArray &name, const QByteArray &dataType,
               const QByteArray &access, const std::optional<QByteArray> &defaultValue, int pdoMapping = 0)
    {
        add('[' + header + ']');
        key("ParameterName", name);
        key("ObjectType", "0x07");
        key("DataType", dataType);
        key("AccessType", access);
        if (defaultValue)
            key("DefaultValue", *defaultValue);
        key("PDOMapping", dec(pdoMapping));
        add("");
    }
    // A record or array header.
    void record(const QByteArray &header, qint64 subNumber, const QByteArray &name, const QByteArray &objectType)
    {
        add('[' + header + ']');
        key("SubNumber", dec(subNumber));
        key("ParameterName", name);
        key("ObjectType", objectType);
        add("");
    }

private:
    QByteArray m_text;
};

QByteArray dateText(const QDate &d)
{
    return QByteArray::number(d.month()).rightJustified(2, '0') + '-'
           + QByteArray::number(d.day()).rightJustified(2, '0') + '-' + QByteArray::number(d.year());
}

QByteArray timeText(const QTime &t)
{
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QByteArray::number(hour12).rightJustified(2, '0') + ':'
           + QByteArray::number(t.minute()).rightJustified(2, '0') + (t.hour() < 12 ? "AM" : "PM");
}

QList<PdoEntry> readPdoList(pugi::xml_node list)
{
    QList<PdoEntry> entries;
    for (pugi::xml_node row = list.first_child(); row && entries.size() < kPdoListCapacity;
         row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        PdoEntry e;
        e.cobId = readWholeNumberOr(xml::attribute(row, attr::kCobId).value_or(QString()), 0);
        e.dimension = quint8(readWholeNumberOr(xml::attribute(row, attr::kDimension).value_or(QString()), 8));
        e.addId = xml::attribute(row, attr::kAddId) == QStringLiteral("Y");
        entries.append(e);
    }
    return entries;
}

qint32 sdoNumber(pugi::xml_node row, const char *attribute, const QString &where)
{
    const std::optional<QString> text = xml::attribute(row, attribute);
    const std::optional<qint32> value = text ? readWholeNumber(*text) : std::nullopt;
    if (!value) {
        const QString shown = text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("missing");
        throw EdsInputError(
            QStringLiteral("%1: %2 is not a number (%3)").arg(where, QLatin1String(attribute), shown).toStdString());
    }
    return *value;
}

void addSdoRow(QList<SdoIndex> &objects, pugi::xml_node row, bool readOnly, const QString &where)
{
    const qint32 index = sdoNumber(row, attr::kIndex, where);
    const qint32 sub = sdoNumber(row, attr::kSubIndex, where);
    const qint32 quantity = sdoNumber(row, attr::kNByte, where);
    const bool pdoData = (index >= 0x7000 && index <= 0x701D) || (index >= 0x7050 && index <= 0x706D);
    if (index < 0x2000 || index > 0x7FFF || pdoData)
        throw EdsInputError(QStringLiteral("%1: Index 0x%2 must be between 0x2000 and 0x7FFF and different from "
                                           "0x7000 to 0x701D and from 0x7050 to 0x706D")
                                .arg(where, QString::number(quint32(index), 16).toUpper())
                                .toStdString());
    if (sub < 0 || sub > 255)
        throw EdsInputError(
            QStringLiteral("%1: SubIndex %2 must be between 0x00 and 0xFF").arg(where).arg(sub).toStdString());

    auto it = std::find_if(objects.begin(), objects.end(), [&](const SdoIndex &o) { return o.index == index; });
    if (it == objects.end()) {
        objects.append(SdoIndex{quint16(index), {}});
        it = objects.end() - 1;
    }
    // One sub-object per sub-index: a second row only widens its access.
    for (SdoSubType &s : it->subIndexes) {
        if (s.sub == sub) {
            s.readOnly = s.readOnly && readOnly;
            return;
        }
    }
    it->subIndexes.append(SdoSubType{quint8(sub), quint8(quantity), readOnly});
}

void readSdoList(QList<SdoIndex> &objects, pugi::xml_node list, const char *listName, bool readOnly,
                 const QString &path)
{
    int number = 0;
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), elem::kRow) != 0)
            continue;
        ++number;
        addSdoRow(objects, row, readOnly,
                  QStringLiteral("%1: %2 row %3").arg(path, QLatin1String(listName)).arg(number));
    }
}

void writeFixedSections(Lines &out)
{
    out.entry("1000", "Device Type", "0x0007", "const", "0x000101A4");
    out.entry("1001", "Error Register", "0x0005", "ro", "0x00");
    out.entry("1005", "COB-ID SYNC", "0x0007", "rw", "0x80000080");
    out.entry("1006", "Communication Cycle Period", "0x0007", "rw", "0x00000000");
    out.entry("1008", "Manufacturer Device Name", "0x0009", "const", "s1");
    out.entry("1014", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80");
    out.record("1016", 3, "Heartbeat Consumer Entries", "0x08");
    out.entry("1016sub0", "Number of Entries", "0x0005", "ro", "0x02");
    out.entry("1016sub1", "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000");
    out.entry("1016sub2", "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000");
    out.entry("1017", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");
    out.record("1018", 5, "Identity Object", "0x09");
    out.entry("1018sub0", "number of entries", "0x0005", "ro", "0x4");
    out.entry("1018sub1", "Vendor Id", "0x0007", "ro", std::nullopt);
    out.entry("1018sub2", "Product Code", "0x0007", "ro", std::nullopt);
    out.entry("1018sub3", "Revision number", "0x0007", "ro", std::nullopt);
    out.entry("1018sub4", "Serial number", "0x0007", "ro", std::nullopt);
    out.record("1029", 2, "Error Behaviour", "0x08");
    out.entry("1029sub0", "Number of Entries", "0x0005", "ro", "1");
    out.entry("1029sub1", "Communication Error", "0x0005", "rw", "0x0");
    out.record("1280", 4, "Client SDO Parameter 1", "0x09");
    out.entry("1280sub0", "Number of Entries", "0x0005", "ro", "0x03");
    out.entry("1280sub1", "COB-ID Client -> Server", "0x0007", "rw", std::nullopt);
    out.entry("1280sub2", "COB-ID Server -> Client", "0x0007", "rw", std::nullopt);
    out.entry("1280sub3", "Node ID of the SDO Server", "0x0005", "rw", std::nullopt);
}

void writeCommunicationParameters(Lines &out, const QList<PdoEntry> &pdos, quint32 base, const char *name)
{
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        const QByteArray x = hex4(base + quint32(i));
        out.record(x, 4, QByteArray(name) + dec(i + 1), "0x09");
        out.entry(x + "sub0", "Number of Entries", "0x0005", "ro", "0x03");
        const QByteArray cobId = "0x" + hex8(quint32(pdos[i].cobId));
        out.entry(x + "sub1", "COB-ID", "0x0007", "rw", pdos[i].addId ? "$NODEID+" + cobId : cobId);
        out.entry(x + "sub2", "Transmission Type", "0x0005", "rw", "0xFE");
        out.entry(x + "sub3", "Inhibit Time", "0x0006", "rw", "0x0");
    }
}

void writeMappingParameters(Lines &out, const QList<PdoEntry> &pdos, quint32 base, quint32 dataBase,
                            bool numbered, const char *name)
{
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        const QByteArray x = hex4(base + quint32(i));
        const int d = pdos[i].dimension;
        out.record(x, d + 1, numbered ? QByteArray(name) + dec(i + 1) : QByteArray(name), "0x09");
        out.entry(x + "sub0", "Number of Entries", "0x0005", "ro", "0x" + hex2(quint32(d)));
        for (int j = 1; j <= d; ++j)
            out.entry(x + "sub" + subText(quint32(j)), "Mapping Entry " + dec(j), "0x0007", "ro",
                      "0x" + hex4(dataBase + quint32(i)) + hex2(quint32(j)) + "08");
    }
}

void writeDataObjects(Lines &out, const QList<PdoEntry> &pdos, quint32 base, const char *name,
                      const char *sub0Access, const char *const letters[], const char *access)
{
    for (qsizetype i = 0; i < pdos.size(); ++i) {
        const QByteArray x = hex4(base + quint32(i));
        const int d = pdos[i].dimension;
        out.record(x, d + 1, QByteArray(name) + dec(i + 1), "0x08");
        out.entry(x + "sub0", "Number of Entries", "0x0005", sub0Access, "0x" + hex2(quint32(d)));
        for (int j = 1; j <= d; ++j)
            out.entry(x + "sub" + subText(quint32(j)), QByteArray(letters[i]) + dec(j), "0x0005", access, "0x00", 1);
    }
}

void writeManufacturerObject(Lines &out, const SdoIndex &object)
{
    const QByteArray x = hex4(object.index);
    const qsizetype m = object.subIndexes.size();
    const bool hasSub0 = !object.subIndexes.isEmpty() && object.subIndexes.first().sub == 0;
    out.add('[' + x + ']');
    out.key("SubNumber", dec(hasSub0 ? m : m + 1));
    out.key("ParameterName", "App Vars");
    out.key("ObjectType", "0x9");
    out.add("");
    if (!hasSub0) {
        out.add('[' + x + "sub0]");
        out.key("ParameterName", "Largest Sub-Index supported");
        out.key("ObjectType", "0x7");
        out.key("DataType", "0x0005");
        out.key("AccessType", "ro");
        out.key("DefaultValue", "0x" + hex2(object.subIndexes.isEmpty() ? 0 : object.subIndexes.last().sub));
        out.key("PDOMapping", "0");
        out.add("");
    }
    for (const SdoSubType &s : object.subIndexes) {
        out.add('[' + x + "sub" + subText(s.sub) + ']');
        out.key("ParameterName", "Application Variable");
        out.key("ObjectType", "0x7");
        if (s.quantity == 1) {
            out.key("DataType", "0x0005");
            out.key("LowLimit", "0x00");
            out.key("HighLimit", "0xFF");
            out.key("DefaultValue", "0x00");
        } else if (s.quantity == 2) {
            out.key("DataType", "0x0006");
            out.key("LowLimit", "0x0000");
            out.key("HighLimit", "0xFFFF");
            out.key("DefaultValue", "0x0000");
        } else {
            out.key("DataType", "0x0007");
            out.key("LowLimit", "0x00000000");
            out.key("HighLimit", "0xFFFFFFFF");
            out.key("DefaultValue", "0x00000000");
        }
        out.key("AccessType", s.readOnly ? "ro" : "rw");
        out.key("PDOMapping", "0");
        out.add("");
    }
}

PdoSummary pdoSummaryOf(const pugi::xml_document &doc)
{
    PdoSummary summary;
    const pugi::xml_node root = xml::root(doc);
    summary.receive = readPdoList(xml::child(root, elem::kReceivePdo));
    summary.transmit = readPdoList(xml::child(root, elem::kTransmitPdo));
    return summary;
}

QList<SdoIndex> sdoObjectsOf(const pugi::xml_document &doc, const QString &where)
{
    QList<SdoIndex> objects;
    const pugi::xml_node root = xml::root(doc);
    readSdoList(objects, xml::child(root, elem::kSdoRead), elem::kSdoRead, true, where);
    readSdoList(objects, xml::child(root, elem::kSdoWrite), elem::kSdoWrite, false, where);
    for (SdoIndex &o : objects)
        std::stable_sort(o.subIndexes.begin(), o.subIndexes.end(),
                         [](const SdoSubType &a, const SdoSubType &b) { return a.sub < b.sub; });
    return objects;
}

} // namespace

PdoSummary readPdoSummary(const QString &pdoPath)
{
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, pdoPath))
        return {};
    return pdoSummaryOf(doc);
}

QList<SdoIndex> readSdoObjects(const QString &sdoServerPath)
{
    pugi::xml_document doc;
    if (!xml::loadIfPresent(doc, sdoServerPath))
        return {};
    return sdoObjectsOf(doc, sdoServerPath);
}

EdsInput readEdsInput(const QString &projectFolder)
{
    EdsInput input;
    input.pdos = readPdoSummary(joinPath(projectFolder, QLatin1StringView(projectfile::kPdo)));
    input.sdoObjects = readSdoObjects(joinPath(projectFolder, QLatin1StringView(projectfile::kSdoServer)));
    return input;
}

EdsInput edsInputFromBytes(const std::optional<QByteArray> &pdoFile, const std::optional<QByteArray> &sdoServerFile)
{
    EdsInput input;
    pugi::xml_document pdo;
    if (xml::parseIfPresent(pdo, pdoFile, QLatin1StringView(projectfile::kPdo)))
        input.pdos = pdoSummaryOf(pdo);
    const QString sdoServerName = QLatin1StringView(projectfile::kSdoServer);
    pugi::xml_document sdoServer;
    if (xml::parseIfPresent(sdoServer, sdoServerFile, sdoServerName))
        input.sdoObjects = sdoObjectsOf(sdoServer, sdoServerName);
    return input;
}

QByteArray edsText(const EdsInput &input, const QDateTime &now)
{
    const QByteArray date = dateText(now.date());
    const QByteArray time = timeText(now.time());
    const QList<PdoEntry> &rx = input.pdos.receive;
    const QList<PdoEntry> &tx = input.pdos.transmit;
    Lines out;

    out.add("[FileInfo]");
    out.key("FileName", kEdsFileName);
    out.key("FileVersion", "1");
    out.key("FileRevision", "0");
    out.key("EDSVersion", "4.0");
    out.key("Description", kDescription);
    out.key("CreationTime", time);
    out.key("CreationDate", date);
    out.key("CreatedBy", product::kMakerName);
    out.key("ModificationTime", time);
    out.key("ModificationDate", date);
    out.key("ModifiedBy", product::kMakerName);
    out.add("");

    out.add("[DeviceInfo]");
    out.key("VendorName", product::kMakerName);
    out.key("VendorNumber", "0x00");
    out.key("ProductName", kDescription);
    out.key("ProductNumber", productNumber());
    out.key("RevisionNumber", "0x0");
    out.key("OrderCode", product::kGatewayModel);
    for (const char *rate : {"10", "20", "50", "125", "250", "500", "800", "1000"})
        out.key(("BaudRate_" + QByteArray(rate)).constData(), std::strcmp(rate, "800") == 0 ? "0" : "1");
    out.key("DynamicChannelsSupported", "0");
    out.key("GroupMessaging", "0");
    out.key("LSS_Supported", "0");
    out.key("Granularity", "0");
    out.key("SimpleBootUpSlave", "1");
    out.key("SimpleBootUpMaster", "0");
    out.key("NrOfRXPDO", dec(rx.size()));
    out.key("NrOfTXPDO", dec(tx.size()));
    out.add("");

    out.add("[Comments]");
    out.key("Lines", "0");
    out.add("");
    out.add("[DummyUsage]");
    for (int k = 1; k <= 7; ++k)
        out.add("Dummy000" + dec(k) + "=0");
    out.add("");
    out.add("[MandatoryObjects]");
    out.key("SupportedObjects", "3");
    out.key("1", "0x1000");
    out.key("2", "0x1001");
    out.key("3", "0x1018");
    out.add("");

    out.add("[OptionalObjects]");
    out.key("SupportedObjects", dec(3 * rx.size() + 3 * tx.size() + 8));
    int k = 0;
    for (quint32 object : {0x1005u, 0x1006u, 0x1008u, 0x1014u, 0x1016u, 0x1017u, 0x1029u, 0x1280u})
        out.add(dec(++k) + "=0x" + hex4(object));
    const auto list = [&](const QList<PdoEntry> &pdos, quint32 base) {
        for (qsizetype i = 0; i < pdos.size(); ++i)
            out.add(dec(++k) + "=0x" + hex4(base + quint32(i)));
    };
    list(rx, 0x1400);
    list(rx, 0x1600);
    list(tx, 0x1800);
    list(tx, 0x1A00);
    list(rx, 0x7000);
    list(tx, 0x7050);
    out.add("");

    out.add("[ManufacturerObjects]");
    out.key("SupportedObjects", dec(input.sdoObjects.size()));
    k = 0;
    for (const SdoIndex &o : input.sdoObjects)
        out.add(dec(++k) + "=0x" + hex4(o.index));
    out.add("");

    writeFixedSections(out);
    writeCommunicationParameters(out, rx, 0x1400, "Receive PDO Communication Parameter ");
    writeMappingParameters(out, rx, 0x1600, 0x7000, false, "Receive PDO Mapping Parameter");
    writeCommunicationParameters(out, tx, 0x1800, "Transmit PDO Communication Parameter ");
    writeMappingParameters(out, tx, 0x1A00, 0x7050, true, "Transmit PDO Mapping Parameter ");
    writeDataObjects(out, rx, 0x7000, "RPDO", "ro", kReceiveLetters, "rww");
    writeDataObjects(out, tx, 0x7050, "TPDO", "rw", kTransmitLetters, "rwr");
    for (const SdoIndex &o : input.sdoObjects)
        writeManufacturerObject(out, o);
    out.add("");
    return out.text();
}

QDateTime edsWriteTime()
{
    if (!qEnvironmentVariableIsSet("SOURCE_DATE_EPOCH"))
        return QDateTime::currentDateTime();
    const QByteArray text = qgetenv("SOURCE_DATE_EPOCH");
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    if (!ok || seconds < 0 || !t.isValid() || text != QByteArray::number(seconds))
        throw EdsInputError(("SOURCE_DATE_EPOCH \"" + text + "\" is not a number of seconds since 1970").toStdString());
    return t;
}

bool writeEdsFile(const QString &projectFolder, const QString &path, QString *error,
                  const std::optional<QDateTime> &now)
{
    QByteArray text;
    try {
        text = edsText(readEdsInput(projectFolder), now ? *now : edsWriteTime());
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return writeFileAtomically(path, text, error, OutputPath::UserChosen);
}

} // namespace devfiles
