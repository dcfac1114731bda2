#pragma once

// Names of the string-table entries that the code refers to one by one.
// Entries used as runs (a base plus an offset, like the check messages) keep
// their arithmetic at the place of use.
//
// Entries 2006 and up are this program's own texts; each group below keeps
// to its range so that the groups can grow without meeting.
enum class Str : int {
    // 2003-2007: grids
    Sync = 2003,
    NumSync = 2004,
    NumSyncRange = 2005,
    InsertPushesLastRowOut = 2006,
    ReplaceUnreadableTable = 2007,

    // 2008-2019: the editors' questions and notes

    // 2020-2029: saving, reading and the files on disk

    // 2030-2033: the update program
    WaitingForUpdateProgram = 2030,
    UpdateProgramNotFound = 2031,
    UpdateProgramNotStarted = 2032,
    NothingSentToDevice = 2033,

    // 2034-2039: message-box titles and buttons

    // 2040-2043: Set Communication
    DefaultsShownNote = 2040,
    ReplaceUnreadableParGen = 2041,
    RevealPassPhraseHint = 2042,
    InvalidBitRateSuffix = 2043,

    // 2044-2059: project check and overview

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

    // 2090-2099: free

    // 2095-2098: header hints of the CANopen grids (continued)
    HintPdoLength = 2095,
    HintSync = 2096,
    HintNodeGuarding = 2097,
    HintRestart = 2098,
};
