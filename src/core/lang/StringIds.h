#pragma once

// Names of the string-table entries that the code refers to one by one.
// Entries used as runs (a base plus an offset, like the check messages) keep
// their arithmetic at the place of use.
//
// Entries 2006 and up, and 1940 to 1979 (taken once 2006-2099 had filled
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

    // 1975-1979: the Project Overview's legend
    LegendSdoServer = 1975,
    LegendSdoClient = 1976,
    LegendPdo = 1977,
    LegendSnmp = 1978,

    // 1971-1974: files written
    FileWritten = 1971,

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

    // 2020-2029: saving, reading and the files on disk
    SettingsKeptAsBad = 2020,
    SettingsWrittenAnew = 2021,
    LanguageFileNotRead = 2022,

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

    // 2090-2094: the program folder
    ProgramFolderNotReady = 2090,

    // 2095-2098: header hints of the CANopen grids (continued)
    HintPdoLength = 2095,
    HintSync = 2096,
    HintNodeGuarding = 2097,
    HintRestart = 2098,
};
