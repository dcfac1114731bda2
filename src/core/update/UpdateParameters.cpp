/*
 * Builds the parameter XML for the update program and splits dotted addresses.
 * composeUpdateParameters writes a fixed header: version, title, device address, ports and
 * protection. It then adds a firmware operation and two project bank operations, as the request's
 * flags select. appendOperation writes every operation with the same fixed series of elements, in
 * which only the file, addresses, bank and flags vary. Valid_IP splits and checks an address with
 * takePart and isOctet.
 */
#include "core/update/UpdateParameters.h"

#include "ProductIdentity.h"
#include "core/base/Paths.h"
#include "core/base/Trim.h"
#include "core/base/WholeNumber.h"
#include "core/base/Xml.h"

namespace {

// Takes the part before the first "." of `rest` into `part` and leaves the
// text after it in `rest`; false when `rest` holds no ".".
bool takePart(QString &rest, QString &part)
{
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    // Both halves are trimmed; " 10 . 0.0.1" gives part "10" and rest "0.0.1".
    part = systemTrim(QStringView(rest).left(dot));
    rest = systemTrim(QStringView(rest).mid(dot + 1));
    return true;
}

bool isOctet(const QString &part)
{
    // The fallback 1000 lies outside 0..255, so a part that is not a whole number fails.
    const qint32 value = readWholeNumberOr(part, 1000);
    return value >= 0 && value <= 255;
}

// The texts of one operation, in the order the update program reads them.
struct Operation
{
    QString fileName;
    // This field, bankType and addressCss are written verbatim as Latin-1 text.
    const char *startAddress;
    const char *bankType;
    bool readBack;
    bool writeCss;
    const char *addressCss;
    bool goToAppAfter;
};

void appendOperation(pugi::xml_node operations, const Operation &op)
{
    const QString port = QStringLiteral("2008");
    const QString portSec = QStringLiteral("2007");
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    auto latin = [](const char *text) { return QString::fromLatin1(text); };

    pugi::xml_node o = operations.append_child("Operation");
    // Elements with empty text are still written, so each operation carries the full set of
    // children.
    xml::appendTextElement(o, "Ope_Protection_Enabled", QString());
    xml::appendTextElement(o, "Ope_GoToBoot_Before", zero);
    xml::appendTextElement(o, "Ope_GoToApp_Before", zero);
    xml::appendTextElement(o, "Ope_IP_Address", QString());
    xml::appendTextElement(o, "Ope_Port", port);
    xml::appendTextElement(o, "Ope_Port_Sec", portSec);
    xml::appendTextElement(o, "Ope_Erase_Memory", zero);
    xml::appendTextElement(o, "Ope_FileName", op.fileName);
    xml::appendTextElement(o, "Ope_Start_Address", latin(op.startAddress));
    xml::appendTextElement(o, "Ope_Memory_Type", zero);
    xml::appendTextElement(o, "Ope_Bank_Type", latin(op.bankType));
    // Flags are written as the texts "1" and "0".
    xml::appendTextElement(o, "Ope_Read_Back", op.readBack ? one : zero);
    xml::appendTextElement(o, "Ope_Write_CSS", op.writeCss ? one : zero);
    xml::appendTextElement(o, "Ope_Address_CSS", latin(op.addressCss));
    xml::appendTextElement(o, "Ope_Command_CSS", QStringLiteral("0x0B"));
    xml::appendTextElement(o, "Ope_Write_Internal_Data", zero);
    xml::appendTextElement(o, "Ope_WID_Address", QStringLiteral("0x78300"));
    xml::appendTextElement(o, "Ope_WID_Command", QStringLiteral("0x0B"));
    xml::appendTextElement(o, "Ope_WID_Data", QString());
    xml::appendTextElement(o, "Ope_GoToApp_After", op.goToAppAfter ? one : zero);
}

} // namespace

bool Valid_IP(const QString &ip, QString &ip1, QString &ip2, QString &ip3, QString &ip4)
{
    QString rest = systemTrim(ip);
    if (!takePart(rest, ip1) || !rest.contains(QLatin1Char('.')))
        return false;
    if (!takePart(rest, ip2) || !rest.contains(QLatin1Char('.')))
        return false;
    // The result is not needed here, because rest was just seen to hold a dot.
    takePart(rest, ip3);
    ip4 = systemTrim(rest);
    // All four parts are filled before the ranges are checked, so the caller gets the split even
    // when the answer is false.
    return isOctet(ip1) && isOctet(ip2) && isOctet(ip3) && isOctet(ip4);
}

QByteArray composeUpdateParameters(const UpdateRequest &request)
{
    pugi::xml_document doc;
    pugi::xml_node root = xml::startDocument(doc, "Ethernet_Update", false);
    xml::appendTextElement(root, "Version", QStringLiteral("1000"));
    xml::appendTextElement(root, "Title",
                           QString::fromLatin1(product::kMakerName) + QStringLiteral(" - ")
                               + QString::fromLatin1(product::kSoftwareCode) + QStringLiteral(" Ethernet Update"));
    xml::appendTextElement(root, "IP_Address_Dev", request.ipAddress);
    xml::appendTextElement(root, "Application_Port", QStringLiteral("10000"));
    xml::appendTextElement(root, "Boot_Port", QStringLiteral("2008"));
    xml::appendTextElement(root, "Boot_Port_Sec", QStringLiteral("2007"));
    xml::appendTextElement(root, "Address_Protection", QStringLiteral("0x78000"));
    pugi::xml_node protections = root.append_child("Protections");
    xml::appendTextElement(protections, "Protection", QString::fromLatin1(product::kUpdateProtection));

    pugi::xml_node operations = root.append_child("Operations");
    const QString binFolder = joinPath(request.projectFolder, QStringLiteral("bin"));
    if (request.firmware) {
        // Only the firmware operation writes CSS. It goes to the application afterwards only when
        // no project operations follow it.
        appendOperation(operations, {joinPath(request.masterFolder, QString::fromLatin1(kFirmwareImageName)),
                                     "0x8000", "1", request.readFirmware, true, "0x78100", !request.project});
    }
    if (request.project) {
        // Of the two banks, only the second goes to the application afterwards, so the last
        // operation written is the only one with Ope_GoToApp_After set to 1. With both flags
        // false, Operations stays empty.
        appendOperation(operations, {joinPath(binFolder, QStringLiteral("bank1.bin")), "0x68000", "2",
                                     request.readProject, false, "0x50100", false});
        appendOperation(operations, {joinPath(binFolder, QStringLiteral("bank2.bin")), "0x56000", "2",
                                     request.readProject, false, "0x50100", true});
    }
    return xml::serialize(doc);
}
