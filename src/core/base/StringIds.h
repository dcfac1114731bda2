#pragma once

// Names of the string-table entries that the code refers to one by one.
// A run of entries used by offset (the four parts of an address, the headers
// of a grid) is named by its first entry; `Str::First + i` is entry i of it.
//
// Entries 2006 and up, and 1870 to 1979 (taken once 2006-2099 had filled
// up), are this program's own texts; each group below keeps to its range so
// that the groups can grow without meeting.
enum class Str : int {
    // 0-1999: texts of the windows
    Begin = 0, // "Begin"
    Step1Label = 1, // "Step 1"
    Step2Label = 2, // "Step 2"
    Step3Label = 3, // "Step 3"
    Step4Label = 4, // "Step 4"
    Step5Label = 5, // "Step 5"
    Step6Label = 6, // "Step 6"
    Step7Label = 7, // "Step 7"
    Step8Label = 8, // "Step 8"
    NoProjectOpened = 9, // "None Configuration Opened "
    NoProjectHint = 10, // "Use Step1 to open or create new configuration"
    ProjectOpened = 11, // "Opened Configuration of the Converter : "
    InfoHint = 12, // "Information"
    OptionsHint = 13, // "Options"
    CloseHint = 14, // "Close Configurator"
    NewVersionLink = 16, // "New Version Available. Click Here for more Details"
    NewConfButton = 17, // "New Configuration"
    OpenConfButton = 18, // "Open Configuration"
    SetCommunicationButton = 19, // "Set Communication"
    UpdateDeviceButton = 20, // "Update Device"
    SdoServerButton = 33, // "Set SDO Server"
    SdoClientButton = 34, // "Set SDO Client"
    PdoButton = 35, // "Set PDO Access"
    NewConfTitle = 38, // "Create New Configuration"
    NewConfHeader = 39, // "Create New Configuration"
    NewConfNameLabel = 40, // "Name of the new Configuration"
    NewConfOk = 41, // "OK"
    NewConfCancel = 42, // "Cancel"
    OpenConfTitle = 46, // "Open Configuration"
    OpenConfHeader = 47, // "Open an Existing Configuration"
    OpenConfListLabel = 48, // "List of Avaliable Configurations"
    OpenConfOk = 49, // "OK"
    OpenConfCancel = 50, // "Cancel"
    OptionsTitle = 51, // "Software Options"
    OptionsHeader = 52, // "Software Options"
    OptionsLanguageTab = 53, // "Language"
    OptionsConnectionTab = 54, // "Connection Options"
    OptionsSelectedLanguage = 55, // "Selected Language : "
    OptionsPage = 56, // "Page "
    OptionsPageOf = 57, // " / "
    OptionsPrevious = 58, // "Previous"
    OptionsNext = 59, // "Next"
    OptionsEnableInternet = 60, // "Enable Internet Connection"
    OptionsCheckAtStart = 61, // "Check Software Update at Start of Program"
    OptionsCheckNow = 62, // "Check Available Update"
    OptionsOk = 63, // "OK"
    OptionsCancel = 64, // "Cancel"
    OptionsNewVersion = 65, // "New Version Available. Click Here for more Details"
    OptionsNoUpdate = 66, // "No Update Available"
    ChangeLanguageFrom = 67, // "Do you want to change the Language from "
    ChangeLanguageTo = 68, // " to "
    ChangeLanguageEnd = 69, // "?"
    UpdateTitle = 70, // "Update Firmware from Etherner (UDP)"
    UpdateAddressPrompt = 71, // "Insert the IP Address of "
    UpdateCheckConnection = 72, // "Check the Connection the device"
    UpdatePing = 73, // "Ping"
    UpdateCancel = 74, // "Cancel"
    UpdateNext = 75, // "Next"
    UpdateOptions = 76, // "Update Device Options"
    UpdateFirmware = 77, // "Firmware"
    UpdateReadFirmware = 78, // "Read Firmware when finish"
    UpdateProject = 79, // "Project"
    UpdateReadProject = 80, // "Read Project when finish"
    UpdateExecute = 81, // "Execute update firmware"
    DeviceFound = 82, // "Device Found!"
    DeviceNotFound = 83, // "Device Not Found!"
    CheckTheIpAddress = 84, // "Error!!! Check the Ip Address"
    DeviceNotInNetwork = 85, // "Device not found in network"
    ParGenTitle = 86, // "Set Communication"
    ParGenHeader = 87, // "Set Communication Setting"
    // Set Communication: the labels and boxes of its two groups
    ParGenIpAddress = 89, // "IP ADDRESS"
    ParGenSubnetMask = 90, // "SUBNET Mask"
    ParGenGateway = 91, // "GATEWAY"
    ParGenDeviceId = 134, // "Device ID"
    ParGenBaudRate = 135, // "Baudrate"
    ParGenSetOperational = 136, // "Set Operational State at Start-Up"
    ParGenNetworkStart = 137, // "Network Start at Start-up. Delay (s)"
    ParGenSdoTimeout = 138, // "SDO Client TimeOut (1/10 ms)"
    ParGenStationName = 864, // "SNMP Name of Station"
    ParGenSyncEnable = 904, // "Enable Sync (ms)"
    ParGenContact = 964, // "Contact"
    ParGenLocation = 965, // "Location"
    ParGenEnableRestart = 975, // "Enable Restart CANopen Devices"
    ParGenEnableResetData = 977, // "Enable Reset Data"
    ParGenSnmpVersion = 980, // "Version"
    ParGenSnmpVersionItems = 981, // "1", "2", "3": the three entries of the version list
    ParGenUser = 984, // "User"
    ParGenSecurityLevel = 985, // "Security Level"
    ParGenAuthority = 986, // "Authority"
    ParGenAuthorityMode = 987, // "Authority Mode"
    ParGenPrivacy = 988, // "Privacy"
    ParGenPrivacyMode = 989, // "Privacy Mode"
    ParGenTriggeredSdo = 990, // "Enable Triggered SDO"
    ParGenTsdoInput = 991, // "Address Input Data TSDO"
    ParGenTsdoOutput = 992, // "Address Output Data TSDO"
    ParGenPrivacyHex = 1800, // "Hex"
    ParGenHeartbeat = 1831, // "Heartbeat Time (ms)"
    ParGenSnmpPort = 1863, // "Port"
    ParGenTrapPort = 1864, // "Port Trap"
    ParGenCanopenGroup = 133, // " CANopen "
    ParGenOk = 149, // "OK"
    ParGenCancel = 150, // "Cancel"
    ExitWithoutSaving = 187, // "Do you want to exit without saving changes?"
    ParGenSnmpGroup = 863, // " SNMP "
    EdsButton = 899, // "EDS File"
    SnmpButton = 961, // "Set SNMP Access"
    MibButton = 962, // "SNMP MIB"
    Collapse = 978, // "Collapse"
    Expand = 979, // "Expand"
    SnmpCopyRow = 1006, // "Copy Row"
    SnmpPasteRow = 1007, // "Paste Row"
    SnmpOkHint = 1010, // "Confirm and save the SNMP Trap List"
    SnmpCancelHint = 1011, // "Exit without save the SNMP Trap List"
    SnmpDeleteRowHint = 1012, // "Delete the selected row; the rows below move up"
    SnmpInsertRowHint = 1013, // "Insert an empty row at the selected row; the ro..."
    SnmpCopyRowHint = 1014, // "Copy the selected row"
    SnmpPasteRowHint = 1015, // "Paste the copied row over the selected row of t..."
    ErrorRow = 1060, // "Error row "
    DescriptionsMustDiffer = 1080, // "Error!! The Descriptions must be all differents"

    // Messages of the communication check (Set Communication). The *First
    // entries start runs of four, one per part of an address.
    InputSizeRange = 166, // "Error PROFINET!! Number Bytes IN must be between 1 and 1439"
    OutputSizeRange = 167, // "Error PROFINET!! Number Bytes OUT must be between 1 and 1439"
    DeviceIdRange = 180, // "Error CANopen!! Device ID must be between 1 and 127"
    StartDelayRange = 181, // "Error CANopen!! Delay must be between 0 and 255 seconds"
    SdoTimeoutRange = 182, // "Error CANopen!! TimeOut SDO must be between 0 and 100000"
    IpPartRangeFirst = 865, // "Error SNMP!! IP Address 1 must be between 0 and 255" ... 868
    MaskPartRangeFirst = 869, // "Error SNMP!! SUBNET Mask 1 must be between 0 and 255" ... 872
    GatewayPartRangeFirst = 873, // "Error SNMP!! GATEWAY IP 1 must be between 0 and 255" ... 876
    SyncTimeRange = 905, // "Error CANopen!! Sync Time must be between 1 and 4000000 ms"
    TriggeredSdoInputTooSmall = 993, // "... the Profinet needs in Input at least 10 bytes"
    TriggeredSdoInputAddress = 994, // "Error CANopen!! Triggered SDO Address Input must be between 0 and "
    TriggeredSdoOutputTooSmall = 995, // "... the Profinet needs in Output at least 5 bytes"
    TriggeredSdoOutputAddress = 996, // "Error CANopen!! Triggered SDO Address Output must be between 0 and "
    PrivacyHexOddLength = 1801, // "Error SNMP!! Privacy Password in Hex must have an even number of characters"
    PrivacyHexDigits = 1802, // "Error SNMP!! Privacy Password in Hex must have only correct characters ..."
    PrivacyTooLong = 1803, // "Error SNMP!! Privacy Password must have at max 16 characters"
    HeartbeatTimeRange = 1832, // "Error PROFINET!! HeartBeat Time must be between 10 and 30000 ms"
    AuthPassPhraseTooShort = 1836, // "Authority must have at least 8 characters"
    SnmpPortRange = 1867, // "Error SNMP!! Port must between 0 and 65535 but different to 0, 5000 and 10000"
    TrapPortRange = 1868, // "Error SNMP!! Port Trap must between 0 and 65535 but different to ..."
    PortsMustDiffer = 1869, // "Error SNMP!! Port and Port Trap must be different"

    // New Configuration: why a name is refused
    NewConfNameNotValid = 43, // "Error! Name project is not valid"
    NewConfFolderExists = 44, // "Error! Name project is not valid because directory already exists"
    NewConfNameEmpty = 45, // "Error! Name Project is not valid" (no name typed)

    // Rows of every grid: copy, paste and saving over a file
    OverwriteRowQuestion = 1100, // "Row Already used. Do you want to overwrite the values?"
    CopiedRowNotValid = 1101, // "Error in the Copy values!!! Copy a valid row before Paste it"
    NothingCopied = 1102, // "Error!!! Copy a valid row before Paste it"
    OverwriteFileQuestion = 1103, // "File already exists. Do you want to overwrite?"

    // The table editors. A grid's *Headers entry starts the run of its
    // column headers and a *Checks entry the run of its row checks' messages,
    // in the order the table's layout lists them.
    // Set PDO Access
    PdoCaption = 392, // "Set PDO Access"
    PdoDescription = 393, // "Set PDO Access"
    PdoOk = 394, // "OK"
    PdoCancel = 395, // "Cancel"
    PdoDeleteRow = 396, // "Delete Row"
    PdoInsertRow = 397, // "Insert Row"
    PdoReceiveTab = 398, // "Receive PDO"
    PdoTransmitTab = 399, // "Transmit PDO"
    PdoReceiveHeaders = 400, // "N°", "COB-ID", "Dimension", "Add B1" ... "Add B8" (to 410)
    PdoReceiveTimeOutHeader = 411, // "TimeOut"
    PdoReceiveMnemonicHeader = 412, // "Mnemonic"
    PdoTransmitHeaders = 413, // "N°", "COB-ID", "Dimension", "Add B1" ... "Add B8" (to 423)
    PdoTransmitSendTimeHeader = 424, // "Send Time"
    PdoTransmitOnChangeHeader = 425, // "On Change"
    PdoTransmitMnemonicHeader = 426, // "Mnemonic"
    PdoErrorRow = 427, // "Error row "
    PdoReceiveChecks = 428, // "!! [Receive PDO] COB-ID must be between 0x000 and 0x7FF" ... TimeOut (to 438)
    PdoTransmitChecks = 439, // "!! [Transmit PDO] COB-ID must be between 0x000 and 0x7FF" ... Send Time (to 449)
    PdoDeleteRowQuestion = 450, // "Are you sure to delete the Row number "
    PdoReceiveAddIdHeader = 1845, // "Add ID"
    PdoTransmitAddIdHeader = 1846, // "Add ID"
    // Set SDO Client Access
    SdoClientCaption = 451, // "Set SDO Client Access"
    SdoClientDescription = 452, // "Set SDO Client Access"
    SdoClientOk = 453, // "OK"
    SdoClientCancel = 454, // "Cancel"
    SdoClientDeleteRow = 455, // "Delete Row"
    SdoClientInsertRow = 456, // "Insert Row"
    SdoClientReadTab = 457, // "SDO Read"
    SdoClientWriteTab = 458, // "SDO Write"
    SdoClientReadHeaders = 459, // "N°", "ID Device", "Index" ... "Mnemonic" (to 469)
    SdoClientWriteHeaders = 470, // "N°", "ID Device", "Index" ... "On Change" ... "Mnemonic" (to 481)
    SdoClientErrorRow = 482, // "Error row "
    SdoClientReadChecks = 483, // "!! [SDO Read] Device ID must be between 1 and 127" ... Address Byte4 (to 491)
    SdoClientWriteChecks = 492, // "!! [SDO Write] Device ID must be between 1 and 127" ... Address Byte4 (to 500)
    SdoClientDeleteRowQuestion = 501, // "Are you sure to delete the Row number "
    // Set SDO Server Access
    SdoServerCaption = 502, // "Set SDO Server Access"
    SdoServerDescription = 503, // "Set SDO Server Access"
    SdoServerOk = 504, // "OK"
    SdoServerCancel = 505, // "Cancel"
    SdoServerDeleteRow = 506, // "Delete Row"
    SdoServerInsertRow = 507, // "Insert Row"
    SdoServerReadTab = 508, // "SDO in Read"
    SdoServerWriteTab = 509, // "SDO in Write"
    SdoServerReadHeaders = 510, // "N°", "Index", "SubIndex" ... "Mnemonic" (to 518)
    SdoServerWriteHeaders = 519, // "N°", "Index", "SubIndex" ... "Mnemonic" (to 527)
    SdoServerErrorRow = 528, // "Error row "
    SdoServerReadChecks = 529, // "!! [SDO in Read] Index must be between 0x2000 and 0x7FFF" ... Address Byte4 (to 536)
    SdoServerWriteChecks = 537, // "!! [SDO in Write] Index must be between 0x2000 and 0x7FFF" ... Address Byte4 (to 544)
    SdoServerDeleteRowQuestion = 545, // "Are you sure to delete the Row number "
    // ReStart CANopen Devices
    RestartCaption = 1600, // "ReStart CANopen Devices"
    RestartDescription = 1601, // "ReStart CANopen Devices"
    RestartOk = 1602, // "OK"
    RestartCancel = 1603, // "Cancel"
    RestartSelectAll = 1604, // "Select All"
    RestartClearAll = 1605, // "Clear All"
    RestartNodeIdHeader = 1606, // "CANopen ID"
    RestartEnableHeader = 1607, // "Enable ReStart"
    RestartMnemonicHeader = 1608, // "Mnemonic"
    // Node Guarding Access
    NodeGuardCaption = 1700, // "Node Guarding Access"
    NodeGuardDescription = 1701, // "Node Guarding Access Definition"
    NodeGuardOk = 1702, // "OK"
    NodeGuardCancel = 1703, // "Cancel"
    NodeGuardDeleteRow = 1704, // "Delete Row"
    NodeGuardInsertRow = 1705, // "Insert Row"
    NodeGuardNumberHeader = 1706, // "N"
    NodeGuardDeviceIdHeader = 1707, // "Device ID"
    NodeGuardGuardTimeHeader = 1708, // "Guard Time"
    NodeGuardLifeTimeFactorHeader = 1709, // "Life Time Factor"
    NodeGuardMnemonicHeader = 1710, // "Mnemonic"
    NodeGuardErrorRow = 1711, // "Error row "
    NodeGuardDeviceIdRange = 1712, // "!! Device ID must be between 1 and 127"
    NodeGuardGuardTimeRange = 1713, // "!! Guard Time must be between 1 and 65535 ms"
    NodeGuardLifeTimeFactorRange = 1714, // "!! Life Time Factor must be between 1 and 255 ms"
    NodeGuardDeleteRowQuestion = 1715, // "Are you sure to delete the Row number "
    // Set SNMP Trap Access (more of its texts above, by the copy and paste buttons)
    SnmpCaption = 1000, // "Set SNMP Trap Access"
    SnmpDescription = 1001, // "Set SNMP Trap Access"
    SnmpOk = 1002, // "OK"
    SnmpCancel = 1003, // "Cancel"
    SnmpDeleteRow = 1004, // "Delete Row"
    SnmpInsertRow = 1005, // "Insert Row"
    SnmpReadTab = 1008, // "SNMP Read"
    SnmpWriteTab = 1009, // "SNMP Write"
    SnmpReadNumberHeader = 1016, // "N"
    SnmpReadEnableHeader = 1017, // "Enable"
    SnmpReadCommunityHeader = 1018, // "Community Name"
    SnmpReadTypeHeader = 1019, // "Type"
    SnmpReadOnChangeHeader = 1020, // "On Change"
    SnmpReadOnCommandHeader = 1021, // "On CMD"
    SnmpReadOnTimerHeader = 1022, // "On Timer"
    SnmpReadTimeHeader = 1023, // "Time (ms)"
    SnmpReadPositionHeader = 1024, // "Position"
    SnmpReadStartBitHeader = 1025, // "Start Bit"
    SnmpReadNumBitsHeader = 1026, // "Num Bits/Bytes"
    SnmpReadDescriptionHeader = 1027, // "Description"
    SnmpReadIpAddressHeader = 1028, // "IP Address"
    SnmpReadMnemonicHeader = 1029, // "Mnemonic"
    SnmpReadConversionHeader = 1081, // "Conversion"
    SnmpWriteNumberHeader = 1030, // "N"
    SnmpWriteEnableHeader = 1031, // "Enable"
    SnmpWriteCommunityHeader = 1032, // "Community Name"
    SnmpWriteTypeHeader = 1033, // "Type"
    SnmpWritePositionHeader = 1034, // "Position"
    SnmpWriteStartBitHeader = 1035, // "Start Bit"
    SnmpWriteNumBitsHeader = 1036, // "Num Bits/Bytes"
    SnmpWriteDescriptionHeader = 1037, // "Description"
    SnmpWriteMnemonicHeader = 1038, // "Mnemonic"
    SnmpWriteConversionHeader = 1082, // "Conversion"
    SnmpReadEnableHint = 1039, // "Only enabled rows are checked, compiled and published in the MIB"
    SnmpReadCommunityHint = 1040, // "Community name: letters and digits only, at most 15 characters"
    SnmpReadTypeHint = 1041, // "Int: a number of bits; String: a number of bytes"
    SnmpReadOnChangeHint = 1042, // "Send a trap when the value changes"
    SnmpReadOnTimerHint = 1044, // "Send a trap every Time (ms)"
    SnmpReadTimeHint = 1045, // "Trap period in ms with On Timer: 1 to 1000000000"
    SnmpReadPositionHint = 1046, // "Byte position in the data area: 0 to 1023"
    SnmpReadStartBitHint = 1047, // "First bit in the byte: 0 to 7 (0 for String)"
    SnmpReadNumBitsHint = 1048, // "Int: 1 to 64 bits; String: 1 to 16 bytes"
    SnmpReadDescriptionHint = 1049, // "Object name in the MIB: letters and digits, lower-case first letter, ..."
    SnmpReadIpAddressHint = 1050, // "Trap destination: four numbers 0 to 255 separated by dots (...)"
    SnmpReadMnemonicHint = 1051, // "Free note for the user"
    SnmpReadConversionHint = 1083, // "How the value is converted between the data area and SNMP"
    SnmpWriteEnableHint = 1052, // "Only enabled rows are checked, compiled and published in the MIB"
    SnmpWriteCommunityHint = 1053, // "Community name: letters and digits only, at most 15 characters"
    SnmpWriteTypeHint = 1054, // "Int: a number of bits; String: a number of bytes"
    SnmpWritePositionHint = 1055, // "Byte position in the data area: 0 to 1023"
    SnmpWriteStartBitHint = 1056, // "First bit in the byte: 0 to 7 (0 for String)"
    SnmpWriteNumBitsHint = 1057, // "Int: 1 to 64 bits; String: 1 to 16 bytes"
    SnmpWriteDescriptionHint = 1058, // "Object name in the MIB: letters and digits, lower-case first letter, ..."
    SnmpWriteMnemonicHint = 1059, // "Free note for the user"
    SnmpWriteConversionHint = 1084, // "How the value is converted between SNMP and the data area"
    SnmpReadTypeMissing = 1061, // "!! [SNMP Read] Type must be selected"
    SnmpReadTimeRange = 1062, // "!! [SNMP Read] Time must be between 1 and 1000000000 ms"
    SnmpReadPositionMissing = 1063, // "!! [SNMP Read] Position must be selected"
    SnmpReadStartBitMissing = 1064, // "!! [SNMP Read] Start Bit must be selected"
    SnmpReadStringStartBit = 1065, // "!! [SNMP Read] Start Bit must be 0 if Type is String"
    SnmpReadIntBitsRange = 1066, // "!! [SNMP Read] Num Bits/Bytes must be between 1 and 64 bits"
    SnmpReadStringBytesRange = 1067, // "!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"
    SnmpReadIpAddressNotValid = 1068, // "!! [SNMP Read] IP Address must be a valid TCP IP Address (...)"
    SnmpWriteTypeMissing = 1069, // "!! [SNMP Write] Type must be selected"
    SnmpWritePositionMissing = 1070, // "!! [SNMP Write] Position must be selected"
    SnmpWriteStartBitMissing = 1071, // "!! [SNMP Write] Start Bit must be selected"
    SnmpWriteStringStartBit = 1072, // "!! [SNMP Write] Start Bit must be 0 if Type is String"
    SnmpWriteIntBitsRange = 1073, // "!! [SNMP Write] Num Bits/Bytes must be between 1 and 64 bits"
    SnmpWriteStringBytesRange = 1074, // "!! [SNMP Write] Num Bits/Bytes must be between 1 and 16 bytes"
    SnmpDeleteRowQuestion = 1075, // "Are you sure to delete the Row number "
    SnmpReadCommunityNotValid = 1076, // "!! [SNMP Read] Community Name is not correct (...)"
    SnmpReadDescriptionNotValid = 1077, // "!! [SNMP Read] Description is not correct (...)"
    SnmpWriteCommunityNotValid = 1078, // "!! [SNMP Write] Community Name is not correct (...)"
    SnmpWriteDescriptionNotValid = 1079, // "!! [SNMP Write] Descrtiption is not correct (...)"
    SnmpReadConversionMissing = 1085, // "!! [SNMP Read] Conversion must be selected"
    SnmpWriteConversionMissing = 1086, // "!! [SNMP Write] Conversion must be selected"
    // 1087-1099: reading a device's EDS (entries that hold no text in the
    // first layout of the table, so an older language file leaves them be)
    EdsLine = 1087,
    EdsTooLarge = 1088,
    EdsNotText = 1089,
    EdsBeforeFirstSection = 1090,
    EdsNoObjectList = 1091,
    EdsStandsTwice = 1092,
    EdsSubNumber = 1093,
    EdsNoSection = 1094,
    EdsReadAs = 1095,
    EdsMissingReadAs = 1096,
    EdsMissingLeftOut = 1097,
    EdsInvalidLeftOut = 1098,
    EdsLineLeftOut = 1099,
    // 1940-1964: reading CSV files, and the spreadsheet separators
    CsvHeaderMissing = 1940,
    CsvUnknownColumn = 1941,
    CsvColumnTwice = 1942,
    CsvColumnMissing = 1943,
    CsvTooManyRows = 1944,
    CsvFieldCount = 1945,
    CsvControlCharacter = 1946,
    CsvBlankKey = 1947,
    CsvQuoteInField = 1948,
    CsvTextAfterQuote = 1949,
    CsvQuoteNotClosed = 1950,
    CsvTooLarge = 1951,
    CsvNotUtf8 = 1952,
    CsvLine = 1953,
    CsvLineColumn = 1954,
    CsvLineColumnName = 1955,
    CsvOtherListFails = 1956,
    CsvReadWith = 1957,
    CsvSeparatorComma = 1958,
    CsvSeparatorSemicolon = 1959,
    CsvSeparatorTab = 1960,
    CsvFilterComma = 1961,
    CsvFilterSemicolon = 1962,
    CsvFilterTab = 1963,
    FileCannotBeRead = 1964,

    // 1965-1979: reading XML files
    XmlNotValid = 1965,
    XmlBadMarkup = 1966,
    XmlBadStartTag = 1967,
    XmlBadEndTag = 1968,
    XmlNoRoot = 1969,
    XmlBadCharacter = 1970,

    // 1971-1974: files written
    FileWritten = 1971,
    PrometheusButton = 1972,            // step 9: the SNMP exporter's configuration
    PrometheusFilter = 1973,            // its save dialog's filter
    PrometheusPassPhrasesWritten = 1974, // said after a file that holds pass phrases

    // 1980-2002: the Try window
    TryConfiguration = 1980,
    TryDescription = 1981,
    TryStart = 1982,
    TryStop = 1983,
    TryClose = 1984,
    TryStarting = 1985,
    TryRunning = 1986,
    TryStopped = 1987,
    TryCannotStart = 1988,
    TryInputArea = 1989,
    TryOutputArea = 1990,
    TrySendNotification = 1991,
    TryReadObject = 1992,
    TryEvents = 1993,
    TryEnded = 1994,
    TryByteHint = 1995,
    TryProgramMissing = 1996,
    UpdateUseProjectAddress = 1997, // tool tip of the project address button

    // 1104-1199: the Try window's addresses, SNMP objects and CANopen side
    TrySnmpAgent = 1104,
    TryCanBus = 1105,
    TryPageData = 1106,
    TryPageObjects = 1107,
    TryPageCan = 1108,
    TryPageEvents = 1109,
    TryObjNumber = 1110,
    TryObjDescription = 1111,
    TryObjCommunity = 1112,
    TryObjOid = 1113,
    TryObjValue = 1114,
    TryObjNotification = 1115,
    TryObjRead = 1116,
    TryObjWrite = 1117,
    TryObjectsHint = 1118,
    TrySetDone = 1119,
    TrySetRefused = 1120,
    TryNotificationText = 1121,
    TryOnChange = 1122,
    TryOnTimer = 1123,
    TryOnCommand = 1124,
    TryNmtState = 1125,
    TryNoCanBus = 1126,
    TryNodeId = 1127,
    TryNodeRole = 1128,
    TryNodeState = 1129,
    TryNodeHeard = 1130,
    TryRoleGuarded = 1131,
    TryRolePolled = 1132,
    TryRoleDevice = 1133,
    TryStateBootUp = 1134,
    TryStatePreOperational = 1135,
    TryStateOperational = 1136,
    TryStateStopped = 1137,
    TryStateLost = 1138,
    TryStateNotHeard = 1139,
    TryHeardHeartbeat = 1140,
    TryHeardGuarding = 1141,
    TryFrameFilter = 1142,
    TryAddDevice = 1143,
    TryEdsFiles = 1144,
    TryDeviceNode = 1145,
    TryDeviceNodeTaken = 1146,
    TryDeviceNeedsBus = 1147,
    TryRestartQuestion = 1148,
    TrySnmpHint = 1149,
    TryCanHint = 1150,
    TryDevicesLine = 1151,
    TryHeardBootUp = 1152,

    // 2003-2007: grids
    Sync = 2003,
    NumSync = 2004,
    NumSyncRange = 2005,
    InsertPushesLastRowOut = 2006,
    ReplaceUnreadableTable = 2007,

    // 2008-2019: the editors' questions and notes
    RowsNotShownNote = 2008,
    RowsOfFileFromTo = 2009,
    RowsAfterEndNotSaved = 2010,
    SaveWithoutThoseRows = 2011,
    UpdateProgramExitCode = 2012,
    UpdateProgramCrashed = 2013,
    FirmwareFileMissing = 2014,
    GoOnWithoutFirmware = 2015,
    // New Configuration from bank images
    NewConfFromBanks = 2016,
    NewConfBankFiles = 2017,
    NewConfBankFolder = 2018,
    NewConfBankNotes = 2019,

    // 2020-2022: saving, reading and the files on disk
    SettingsKeptAsBad = 2020,
    SettingsWrittenAnew = 2021,
    LanguageFileNotRead = 2022,

    // 2023-2029: why an object or PDO of a device's EDS cannot be taken
    EdsIndexBelow1000 = 2023,
    EdsNoFixedSize = 2024,
    EdsSdoSize = 2025,
    EdsNoDefault = 2026,
    EdsMapsBits = 2027,
    EdsMapsBytes = 2028,
    EdsPdoNotValid = 2029,

    // 2030-2033: the update program
    WaitingForUpdateProgram = 2030,
    UpdateProgramNotFound = 2031,
    UpdateProgramNotStarted = 2032,
    NothingSentToDevice = 2033,

    // 2034-2039: message-box titles and buttons (the information box takes
    // its title from entry 12, "Information")
    MessageErrorTitle = 2034,
    MessageWarningTitle = 2035,
    MessageQuestionTitle = 2036,
    MessageYes = 2037,
    MessageNo = 2038,
    MessageOk = 2039,

    // 2040-2043: Set Communication
    DefaultsShownNote = 2040,
    ReplaceUnreadableParGen = 2041,
    RevealPassPhraseHint = 2042,
    InvalidBitRateSuffix = 2043,

    // 2044-2059: project check and overview
    ProjectOverview = 2044,
    OverviewDescription = 2045,
    InputDataArea = 2046,
    OutputDataArea = 2047,
    OverviewLegend = 2048,
    TriggeredSdoBlock = 2049,
    ByteTooltip = 2050,
    FindingsSummary = 2051,
    FindingRows = 2052,
    OverlapFinding = 2053,
    UnfedFinding = 2054,
    OutsideAreaFinding = 2055,
    DuplicateCobIdFinding = 2056,
    DuplicateObjectFinding = 2057,
    MibNameFinding = 2058,
    MibNameOfOtherFinding = 2059,

    // 2060-2074: grids and spreadsheets (CSV, block paste, undo, header hints)
    GridUndo = 2060,
    GridRedo = 2061,
    GridCopyCells = 2062,
    GridPasteCells = 2063,
    GridExportCsv = 2064,
    GridImportCsv = 2065,
    GridPasteLeftOut = 2066,
    HintObjectIndex = 2067,
    HintSubIndex = 2068,
    HintObjectBytes = 2069,
    HintByteAddress = 2070,
    HintCobId = 2071,
    HintNodeId = 2072,
    HintTime = 2073,
    HintOnChange = 2074,

    // 2075-2089: objects taken from a device's EDS
    AddFromEds = 2075,
    AddFromEdsCaption = 2076,
    AddFromEdsDescription = 2077,
    EdsFile = 2078,
    EdsBrowse = 2079,
    EdsNodeId = 2080,
    EdsFirstAddress = 2081,
    EdsFilter = 2082,
    EdsColumnName = 2083,
    EdsColumnObject = 2084,
    EdsColumnType = 2085,
    EdsColumnAccess = 2086,
    EdsReadWriteToRead = 2087,
    EdsNotAdded = 2088,
    EdsFileFilter = 2089,

    // 2090: the program folder
    ProgramFolderNotReady = 2090,

    // 2091-2094: short names of the project's tables (the overview's legend)
    SdoServerShortName = 2091,
    SdoClientShortName = 2092,
    PdoShortName = 2093,
    SnmpShortName = 2094,
    // 1870-1873: objects taken from a device's EDS (continued)
    EdsPdoLabel = 1870,
    EdsDummyReceived = 1871,
    EdsWarnings = 1872,
    EdsNothingTicked = 1873,

    // 1880-1881: grid rows (Delete Row on a block, a row named with its table)
    DeleteRowsQuestion = 1880,
    RowOfTable = 1881,

    // 1882-1886: Qt's file dialog texts that its own translations may lack
    QtFolder = 1882,
    QtDrive = 1883,
    QtShortcut = 1884,
    QtUnknown = 1885,
    QtFile = 1886,

    // 1887-1889: fields whose length the files fix
    LengthCut = 1887,
    LengthLimitHint = 1888,

    // 1890-1903: what a project made from bank images could not take back
    BankNoteMnemonics = 1890,
    BankNoteNumbers = 1891,
    BankNoteAgent = 1892,
    BankNoteGatewayOff = 1893,
    BankNotePortKept = 1894,
    BankNoteRestart = 1895,
    BankNoteSyncRows = 1896,
    BankNoteDisabledSnmp = 1897,
    BankNoteCutTexts = 1898,
    BankNoteSubstituted = 1899,
    BankNoteBeyondEditor = 1900,
    BankListRows = 1901,
    BankMoreRows = 1902,
    BankImagesKept = 1903,

    // 1905-1909: the EDS reader (continued)
    EdsUnlisted = 1905,
    EdsNoClosingBracket = 1906,

    // 2095-2098: header hints of the CANopen grids (continued)
    HintPdoLength = 2095,
    HintSync = 2096,
    HintNodeGuarding = 2097,
    HintRestart = 2098,
};

// Entry `offset` of the run of entries that starts at `first`.
constexpr Str operator+(Str first, int offset)
{
    return Str(int(first) + offset);
}

// A field that names a string-table entry: set from a `Str` only (never
// from a bare number), read as the entry's index. Left unset it is 0, which
// the fields that may name nothing take as "none".
class StrRef
{
public:
    constexpr StrRef() = default;
    constexpr StrRef(Str id) : m_index(int(id)) {}
    constexpr operator int() const { return m_index; }

private:
    int m_index = 0;
};
