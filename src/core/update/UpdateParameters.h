#pragma once

#include <QByteArray>
#include <QString>

// The update program and its parameter file, both in the program folder.
inline constexpr const char *kUpdateProgramName = "Ethernet_Update.exe";
inline constexpr const char *kUpdateParameterFileName = "Ethernet_Update.xml";
// The firmware image in the master folder, which the configurator only names.
inline constexpr const char *kFirmwareImageName = "Sim48203.sim";

// Splits an address text into its four parts (each without blanks at its
// ends) and says whether every part is a whole number from 0 to 255. A part
// that is not a number fails; extra dots end up in ip4 and make it fail.
bool Valid_IP(const QString &ip, QString &ip1, QString &ip2, QString &ip3, QString &ip4);

// What the update program is asked to do.
struct UpdateRequest
{
    QString ipAddress;     // written as given
    QString masterFolder;  // holds the firmware image
    QString projectFolder; // holds bin/bank1.bin and bin/bank2.bin
    bool firmware = true;
    bool readFirmware = true;
    bool project = true;
    bool readProject = true;
};

// The bytes of Ethernet_Update.xml for `request`: the device address, the
// ports, the protection identifier and up to three operations (firmware,
// bank 1, bank 2).
QByteArray composeUpdateParameters(const UpdateRequest &request);
