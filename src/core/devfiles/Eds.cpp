/*
 * Builds the gateway's EDS from two project tables. The PDO table is read into per-direction
 * PdoEntry lists, and the SDO server table into validated rows that are merged into objects by
 * index and sub-index. edsText then writes the fixed sections and the object lists, whose counts
 * follow the PDO and SDO input, and finally the object sections that gatewayEdsObjects yields, all
 * through the CR LF line builder Lines. writeEdsFile chains reading, dating and an atomic write,
 * and turns any exception into an error text.
 */
#include "core/devfiles/Eds.h"

#include "core/devfiles/EdsObjects.h"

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

// hex4 pads to four digits. subText has no padding, so sub-index 10 gives "A" and a section header
// such as "2000subA".
QByteArray hex4(quint32 v) { return edsHex(v, 4); }
QByteArray dec(qint64 v) { return QByteArray::number(v); }
QByteArray subText(quint32 v) { return QByteArray::number(v, 16).toUpper(); }

// Accumulates the EDS text. Each add or key appends one line ended by CR LF, and add("") makes the
// blank line that closes a section.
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

    // A record's or array's own section.
    void record(const QByteArray &header, qint64 subNumber, const QByteArray &name, const QByteArray &objectType)
    {
        add('[' + header + ']');
        key("SubNumber", dec(subNumber));
        key("ParameterName", name);
        key("ObjectType", objectType);
        add("");
    }
    // A variable's section, in the form of its kind.
    void variable(const QByteArray &header, const EdsEntry &e)
    {
        add('[' + header + ']');
        key("ParameterName", e.name);
        // Standard entries write the object type as "0x07", all other forms as "0x7".
        key("ObjectType", e.form == EdsEntry::Form::Standard ? "0x07" : "0x7");
        key("DataType", "0x" + hex4(e.dataType));
        // Ranged entries carry limits spanning the whole type. A 2-byte type gives 4 digits and
        // HighLimit 0xFFFF. A 4-byte type gives 0xFFFFFFFF, which the 64-bit shift computes
        // without overflow.
        const bool ranged = e.form == EdsEntry::Form::ManufacturerRanged;
        if (ranged) {
            const int digits = 2 * edsTypeBytes(e.dataType);
            key("LowLimit", "0x" + edsHex(0, digits));
            key("HighLimit", "0x" + edsHex(quint32((quint64(1) << (4 * digits)) - 1), digits));
        } else {
            key("AccessType", e.access);
        }
        // Key order differs by form: AccessType comes before DefaultValue for unranged entries and
        // after it for ranged ones.
        if (e.defaultValue)
            key("DefaultValue", *e.defaultValue);
        if (ranged)
            key("AccessType", e.access);
        key("PDOMapping", e.pdoMapping ? "1" : "0");
        add("");
    }
    void object(const EdsObject &o)
    {
        const QByteArray x = hex4(o.index);
        // A non-record object is one variable section under the bare index, taken from its first
        // entry, so entries must not be empty.
        if (!o.record)
            return variable(x, o.entries.first());
        record(x, o.subNumber, o.name, o.objectType);
        for (const EdsEntry &e : o.entries)
            variable(x + "sub" + subText(e.sub), e);
    }

private:
    QByteArray m_text;
};

// Month and day are zero-padded to two digits, then the year follows: month-day-year.
QByteArray dateText(const QDate &d)
{
    return QByteArray::number(d.month()).rightJustified(2, '0') + '-'
           + QByteArray::number(d.day()).rightJustified(2, '0') + '-' + QByteArray::number(d.year());
}

QByteArray timeText(const QTime &t)
{
    // Uses a 12-hour clock: hour 0 shows as 12 AM, and 13:05 gives "01:05PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QByteArray::number(hour12).rightJustified(2, '0') + ':'
           + QByteArray::number(t.minute()).rightJustified(2, '0') + (t.hour() < 12 ? "AM" : "PM");
}

QList<PdoEntry> readPdoList(pugi::xml_node list)
{
    QList<PdoEntry> entries;
    // Only the first kPdoListCapacity element children count, whatever their element name. Text
    // and comment nodes are skipped.
    for (pugi::xml_node row = list.first_child(); row && entries.size() < kPdoListCapacity;
         row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        PdoEntry e;
        // A missing or non-numeric COB-ID reads as 0, a Dimension as 8. The quint8 cast keeps the
        // low 8 bits, so 264 becomes 8.
        e.cobId = readWholeNumberOr(xml::attribute(row, attr::kCobId).value_or(QString()), 0);
        e.dimension = quint8(readWholeNumberOr(xml::attribute(row, attr::kDimension).value_or(QString()), 8));
        // Only the exact text "Y" sets addId.
        e.addId = xml::attribute(row, attr::kAddId) == QStringLiteral("Y");
        entries.append(e);
    }
    return entries;
}

// Throws EdsInputError naming the place, the attribute and the quoted text, or "missing" when the
// attribute is absent.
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

SdoServerRow sdoRow(pugi::xml_node row, bool readOnly, const QString &where)
{
    SdoServerRow r;
    // All three numbers must parse before the range check; nByte itself is not range-checked here.
    r.index = sdoNumber(row, attr::kIndex, where);
    r.sub = sdoNumber(row, attr::kSubIndex, where);
    r.nByte = sdoNumber(row, attr::kNByte, where);
    r.readOnly = readOnly;
    if (const std::optional<QString> problem = sdoRowProblem(r))
        throw EdsInputError(QStringLiteral("%1: %2").arg(where, *problem).toStdString());
    return r;
}

void readSdoList(QList<SdoServerRow> &rows, pugi::xml_node list, const char *listName, bool readOnly,
                 const QString &path)
{
    // Counts only Row elements, so the row number in an error is the 1-based position among Row
    // elements of that list.
    int number = 0;
    for (pugi::xml_node row = list.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || std::strcmp(row.name(), elem::kRow) != 0)
            continue;
        ++number;
        rows.append(sdoRow(row, readOnly, QStringLiteral("%1: %2 row %3").arg(path, QLatin1String(listName)).arg(number)));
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
    QList<SdoServerRow> rows;
    const pugi::xml_node root = xml::root(doc);
    // SDO_Read rows come first, so the first row of each sub-object and its nByte come from the
    // read list when it lists the sub-object.
    readSdoList(rows, xml::child(root, elem::kSdoRead), elem::kSdoRead, true, where);
    readSdoList(rows, xml::child(root, elem::kSdoWrite), elem::kSdoWrite, false, where);
    return sdoObjectsOf(rows);
}

} // namespace

std::optional<QString> sdoRowProblem(const SdoServerRow &row)
{
    // A data index is refused when it falls in the half-open range base to base + kPdoListCapacity
    // for either PDO direction.
    const auto inData = [&](quint16 base) { return row.index >= base && row.index < base + kPdoListCapacity; };
    if (row.index < 0x2000 || row.index > 0x7FFF || inData(kReceivePdoData) || inData(kTransmitPdoData))
        return QStringLiteral("Index 0x%1 must be between 0x2000 and 0x7FFF and different from "
                              "0x7000 to 0x701D and from 0x7050 to 0x706D")
            .arg(QString::number(quint32(row.index), 16).toUpper());
    if (row.sub < 0 || row.sub > 255)
        return QStringLiteral("SubIndex %1 must be between 0x00 and 0xFF").arg(row.sub);
    return std::nullopt;
}

QList<SdoIndex> sdoObjectsOf(const QList<SdoServerRow> &rows)
{
    QList<SdoIndex> objects;
    for (const SdoServerRow &row : rows) {
        // Rows with a problem are dropped silently here. The file readers have already thrown on
        // them through sdoRow.
        if (sdoRowProblem(row))
            continue;
        auto it = std::find_if(objects.begin(), objects.end(), [&](const SdoIndex &o) { return o.index == row.index; });
        if (it == objects.end()) {
            objects.append(SdoIndex{quint16(row.index), {}});
            it = objects.end() - 1;
        }
        // One sub-object per sub-index: a second row only widens its access.
        const auto same = std::find_if(it->subIndexes.begin(), it->subIndexes.end(),
                                       [&](const SdoSubType &s) { return s.sub == row.sub; });
        // Read-only survives only if every row of the sub-index is read-only. The first row's
        // nByte stays, cut to 8 bits, so 260 becomes 4.
        if (same != it->subIndexes.end())
            same->readOnly = same->readOnly && row.readOnly;
        else
            it->subIndexes.append(SdoSubType{quint8(row.sub), quint8(row.nByte), row.readOnly});
    }
    // Sub-indexes are sorted ascending, while indexes keep their order of first appearance.
    for (SdoIndex &o : objects)
        std::stable_sort(o.subIndexes.begin(), o.subIndexes.end(),
                         [](const SdoSubType &a, const SdoSubType &b) { return a.sub < b.sub; });
    return objects;
}

PdoSummary readPdoSummary(const QString &pdoPath)
{
    pugi::xml_document doc;
    // A missing file yields an empty summary.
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
    // The table's file name stands in for the path in error messages.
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
    // Date and time are computed once, so the creation and modification stamps are identical.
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
    out.key("VendorNumber", edsVendorNumber());
    out.key("ProductName", kDescription);
    out.key("ProductNumber", edsProductNumber());
    out.key("RevisionNumber", edsRevisionNumber());
    out.key("OrderCode", product::kGatewayModel);
    // Every listed bit rate is marked supported except 800 kbit/s.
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
    // Counts 8 fixed objects plus three per PDO (communication, mapping, data). For example, 2
    // receive and 1 transmit PDO give 3*2 + 3*1 + 8 = 17, which must match the number of lines
    // listed below.
    out.key("SupportedObjects", dec(3 * rx.size() + 3 * tx.size() + 8));
    // k runs on across all seven loops, so the entries are numbered 1 to N without gaps. Each list
    // adds base + i for i from 0.
    int k = 0;
    for (quint32 object : {0x1005u, 0x1006u, 0x1008u, 0x1014u, 0x1016u, 0x1017u, 0x1029u, 0x1280u})
        out.add(dec(++k) + "=0x" + hex4(object));
    const auto list = [&](const QList<PdoEntry> &pdos, quint32 base) {
        for (qsizetype i = 0; i < pdos.size(); ++i)
            out.add(dec(++k) + "=0x" + hex4(base + quint32(i)));
    };
    list(rx, kReceivePdoCommunication);
    list(rx, kReceivePdoMapping);
    list(tx, kTransmitPdoCommunication);
    list(tx, kTransmitPdoMapping);
    list(rx, kReceivePdoData);
    list(tx, kTransmitPdoData);
    out.add("");

    out.add("[ManufacturerObjects]");
    out.key("SupportedObjects", dec(input.sdoObjects.size()));
    // Manufacturer objects are numbered from 1 again.
    k = 0;
    for (const SdoIndex &o : input.sdoObjects)
        out.add(dec(++k) + "=0x" + hex4(o.index));
    out.add("");

    for (const EdsObject &o : gatewayEdsObjects(input))
        out.object(o);
    // Adds the extra empty line at the end of the text.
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
    // The text must print back exactly as the parsed number, so "007", "+5", " 5", an empty text
    // and negative values are refused.
    if (!ok || seconds < 0 || !t.isValid() || text != QByteArray::number(seconds))
        throw EdsInputError(("SOURCE_DATE_EPOCH \"" + text + "\" is not a number of seconds since 1970").toStdString());
    return t;
}

bool writeEdsFile(const QString &projectFolder, const QString &path, QString *error,
                  const std::optional<QDateTime> &now)
{
    QByteArray text;
    // Any std::exception from reading the tables, the timestamp or building the text is reported
    // through error, and nothing is written.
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
