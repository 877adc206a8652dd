#pragma once
// Every message the tool shows in the status area, in message boxes and as kept texts, in the
// three languages, as one table. Logic names a message by its id; whoever shows it picks the text.

#include <cstdint>
#include <optional>
#include <string_view>

#include "lang/texts.h"

namespace fenrola {

enum class Msg : std::uint16_t {
    // Transfers.
    ReadStart,
    VerifyStartMenu,
    VerifyStartAfter,  // the verification that follows a read or a program
    ProgramStart,
    VerifyOk,
    ProgramOk,
    ReadError,
    VerifyError,
    ProgramError,
    VersionRead,     // box when a read meets another protocol version
    VersionProgram,  // box when a program meets another protocol version
    // Texts the window keeps for the tick and the live display.
    SavingText,
    ProgramHeaderText,
    VersionMismatchText,
    // Files, printing, editing.
    OpenFileError,
    FileVersionError,
    FileEndedEarly,  // status bar: the file ends among a key's values; the missing keys follow
    PrintHeader,
    DefaultQuestion,
    CouplingRefused,
    ComOpeningError,
    ManualNotOpened,  // box when no viewer opens the manual; its path follows
    // The undo history's items in the Edit menu and its lines; %1 is the step's name.
    UndoItem,
    RedoItem,
    UndoNothing,
    RedoNothing,
    Undone,
    Redone,
    UndoRefused,
    // Names of the steps of the undo history.
    ChangeEdit,
    ChangeAdjust,
    ChangeColumn,
    ChangeTps,
    ChangeTpMode,
    ChangeTypeDefaults,
    ChangeNew,
    ChangeOpen,
    ChangeRead,
    ChangeTuning,
    // What a bulk tool changed, in the status bar: %1 the table, %2 where, %3 old, %4 new.
    TableCurve,
    TableTp14,
    TableTp23,
    TableIap,
    TableServo,
    AdjustOne,
    AdjustMany,  // %2 the number of values; %3 and %4 the old and new range
    AdjustNone,
    CellAt,   // %1 row, %2 column, from 1
    PointAt,  // %1 point, from 1
    // The connection in the status bar, after "COM n (device): ".
    LinkConnected,
    LinkNoConnection,
    LinkClosed,  // the device went away, or no port is open
    LinkNoSuchDevice,
    LinkPermissionDenied,
    LinkBusy,
    LinkBusyByProcess,  // the process follows: "1234 (serialmon)"
    LinkOpenFailed,     // the system's words follow
    // Ride logs: recording, replay; %1 a file, a line, a speed or a time as noted.
    RecordingStopped,      // the writer's reason follows
    RideLogFolderFailed,   // %1 the folder
    RideLogFolderNotOurs,  // %1 the folder, %2 what was found
    RideLogNamesTaken,     // %1 the name without ".csv", %2 the last suffix tried
    RideLogFileFailed,     // %1 the file, %2 the system's reason
    TuningJournalFailed,   // %1 the file, %2 the system's reason
    ReplayStatus,          // %1 file, %2 speed, %3 time played, %4 length
    ReplayFinished,        // %1 file
    ReplayBusy,
    LogUnreadable,  // %1 the reason
    LogDamaged,     // %1 line, %2 the reason
    // Why a ride log, or its first bad line, could not be read.
    LogEmpty,
    LogNotARideLog,
    LogNoColumnNames,
    LogUnknownColumn,  // %1 the column's name
    LogColumnTwice,    // %1 the column's name
    LogColumnsMissing,
    LogLineCut,
    LogFieldCount,  // %1 fields found, %2 fields named
    LogUnknownMap,  // %1 the map's name as written
    LogFrameNotHex,
    LogNotANumber,    // %1 the column's name
    LogNoFile,        // %1 the path
    LogCannotOpen,    // %1 the path
    LogCannotRead,    // %1 the path
    LogNewerVersion,  // %1 the log's version, %2 the newest known here
    LogNoFrames,
    // Log analysis.
    ChangeAnalysis,
    AnalysisTitle,
    AnalysisMap,
    AnalysisLegend,
    // %1 cells changed, %2 rows in the map, %3 rows read, %4 rows outside it, %5 rows without a
    // usable frame.
    AnalysisSummary,
    AnalysisDamaged,     // %1 the first line not read, %2 why
    AnalysisUnreadable,  // %1 why
    AnalysisApply,
    AnalysisClose,
    // The log viewer.
    ViewerTitle,
    ViewerFileMenu,
    ViewerOpen,
    ViewerClose,
    ViewerViewMenu,
    ViewerWholeRide,
    ViewerOpenFilter,
    AllFilesFilter,
    TextFilesFilter,
    ViewerBadLine,     // %1 the line, from 1; %2 why, as the reader says it
    ViewerCannotRead,  // %1 the file
    ViewerOpened,      // %1 the file, %2 the number of rows
    ViewerFollowing,   // %1 the file, %2 the number of rows
    ViewerTimeAxis,
    ViewerLambdaBand,
    ViewerChannels,
    ViewerCursorValues,
    ViewerQuantity,
    ViewerValue,
    ViewerUnitRpm,
    // The log's columns with their units, in the order of the log.
    ColumnTime,
    ColumnWallTime,
    ColumnRpm,
    ColumnTp,
    ColumnIap,
    ColumnLambda,
    ColumnCoolant,
    ColumnAir,
    ColumnAp,
    ColumnSupply,
    ColumnAdvance,
    ColumnInj14,
    ColumnInj23,
    ColumnDuty,
    ColumnCorrTw,
    ColumnCorrAt,
    ColumnCorrAp,
    ColumnCorrStart,
    ColumnCorrU,
    ColumnMap,
    ColumnMapRow,
    ColumnMapCol,
    ColumnTuning,
    ColumnFrame,
    ColumnLambdaWb,
    ColumnAfrWb,
    // Comparing sets; %1 and %2 name the two sides.
    CompareSave,
    CompareTitle,
    CompareIdentical,
    CompareCount,    // %1 the number of differences
    CompareHeaders,  // "|"-separated: parameter, page, place, then %1 and %2
    CompareEditor,
    CompareUnit,
    CompareReadFirst,    // while another transfer runs
    CompareTypeSetting,  // the name of a type-setting byte other than the reference angle
    // Comparing with the unit without touching the window's result line; the message list.
    CompareReading,
    CompareReadFailed,  // %1 why
    CompareReadFrom,    // %1 time, %2 port and device
    MessageListTitle,
    // A parameter file that is whole but lacks keys; the keys follow.
    FileLacksKeys,
    // Log analysis: the limits, why a cell was limited or left alone, and Apply's question.
    AnalysisLimitChange,
    AnalysisLimitSamples,
    AnalysisLimitCoolant,
    AnalysisLimitThrottle,
    AnalysisDefaults,
    AnalysisMarkLimited,  // short, in a cell
    AnalysisMarkFew,
    AnalysisMarkCold,
    AnalysisMarkUnsteady,
    AnalysisWhyUnvisited,
    AnalysisWhyKept,     // %1 usable rows
    AnalysisWhyChanged,  // %1 old, %2 new, %3 usable rows
    AnalysisWhyLimited,  // %1 old, %2 suggested, %3 written, %4 the limit in percent
    AnalysisWhyFew,      // %1 usable rows, %2 rows in the cell, %3 needed
    AnalysisWhyCold,     // %1 cold rows, %2 rows in the cell, %3 minimum °C, %4 usable, %5 needed
    // %1 rows with the throttle moving, %2 rows in the cell, %3 the rate, %4 usable, %5 needed
    AnalysisWhyUnsteady,
    // %1 cells limited, %2 cells left alone, %3 rows cold, %4 rows with the throttle moving
    AnalysisRefused,
    AnalysisPlace,  // %1 map, %2 row caption, %3 rpm
    // %1 cells, %2 the place of the largest change, %3 old, %4 new, %5 the change
    AnalysisConfirm,
    // Type settings in words (compare, verify) and the live advance's source.
    TypeSettingAngle,        // the reference angle's name
    TypeSettingsPage,        // the page column of a type setting
    TypeSettingPlace,        // %1 page, %2 byte
    TypeSettingAngleValue,   // %1 held, %2 wanted
    TypeSettingByteValue,    // %1 page, %2 byte, %3 held, %4 wanted
    TypeSettingTableValues,  // %1 page, %2 first byte, %3 last byte, %4 differing, %5 all
    TypeSettingsOffType,     // %1 the set, %2 its type, %3 the settings
    TypeSettingsNotInFile,
    VerifyTypeSettingsOnly,  // %1 page, %2 the set's type, %3 the settings
    VerifyTypeSettingsAlso,  // %1 page, %2 the set's type, %3 the parameters, %4 the settings
    AdvanceFromEditorMark,   // after the live advance while the unit's set is not known
    AdvanceFromEditorHint,
    // Ride log: a time out of range, recording that goes on again after a failure.
    LogTimeOutOfRange,  // %1 the time as written, %2 the largest
    RecordingResumed,   // %1 the file
    // History of sets in the window: its state, the restore point, the unit recognised.
    HistoryFolderUnavailable,  // %1 the driver's words, as each of the six below
    HistoryNotAFile,
    HistoryNotOurs,
    HistoryUnreadable,
    HistoryLocked,
    HistoryNewerSchema,
    HistoryFailed,
    HistoryMovedAside,    // %1 the name the damaged file was given
    HistoryNotRecorded,   // %1 the driver's words
    RestorePointReading,  // the status bar while the unit is read before Program
    RestorePointKept,     // and once its set is kept
    RestorePointNotKept,  // read, but the history is unavailable
    RestorePointFailed,   // %1 how the read ended
    UnitNotSeen,          // %1 the unit
    UnitSeenSameSet,      // %1 the unit, %2 when last seen, %3 how the set came, %4 when
    UnitSeenChangedSet,   // %1 the unit, %2 when last seen, %3 since when
    SetAsRead,            // how a kept set came, by the event's action
    SetAsVerified,
    SetAsProgrammed,
    SetAsOpened,
    SetAsSaved,
    SetAsTuned,
    SetAsRidden,
    SetAsRestorePoint,
    // The History window: its title, list, filters, commands and what they report.
    HistoryTitle,
    HistoryHeaders,  // "|"-separated: time, action, unit, motorcycle type, result, file, note
    HistoryActions,  // "|"-separated, in the order of HistoryAction
    HistoryAll,      // the first item of a filter's list
    HistoryAnyDate,  // a date bound that does not filter
    HistoryUnitLabel,
    HistoryTypeLabel,
    HistoryActionLabel,
    HistoryFromLabel,
    HistoryToLabel,
    HistorySearchLabel,
    HistorySearchHint,
    HistoryNoteLabel,
    HistorySaveNote,
    HistoryCompareEditor,
    HistoryCompareEvents,
    HistoryPut,
    HistorySaveFile,
    HistoryProgram,
    HistoryUnavailable,  // %1 why
    HistoryCount,        // %1 events shown
    HistoryLimited,      // %1 the newest events shown of more
    HistoryEventName,    // %1 action, %2 time
    HistoryStep,         // the undo step of a kept set put into the editor
    HistoryRefused,      // while a transfer or the tuning runs
    HistoryNoSet,        // the event keeps no set, or it cannot be read
    HistoryNoteSaved,
    HistorySaved,           // %1 the file
    HistoryProgramConfirm,  // %1 the event
    // The history on a server: which one, one not answering, an address that names none.
    HistoryOnServer,     // %1 the server's address
    HistoryUnreachable,  // %1 the driver's words, with the server
    HistoryBadAddress,   // %1 why, naming the variable; %2 the local file
    HistoryQueued,       // %1 the driver's words
    HistoryFull,         // %1 the driver's words, with the file
    HistoryNotQueued,    // %1 the event and why neither the history nor the local queue took it
    // The dialog that names the history's server, the test of an address, a change refused.
    HistoryDbTitle,
    HistoryDbAddressLabel,
    HistoryDbPlaceholder,
    HistoryDbLocal,  // %1 the local file
    HistoryDbPassword,
    HistoryDbVariableWins,  // %1 the variable, %2 its address
    HistoryDbTest,
    HistoryDbTesting,        // %1 the server
    HistoryDbTestOk,         // %1 the server, %2 the schema version
    HistoryDbTestMadeLater,  // %1 the server
    HistoryDbTestFailed,     // %1 why, naming the server
    HistoryDbTestLocal,      // %1 the local file
    HistoryDbOk,
    HistoryDbCancel,
    HistoryDbRefused,  // while a transfer or the tuning runs
    // The History window reading off its thread, and the events still waiting in the queue.
    HistoryReading,
    HistoryWaiting,     // the mark of an event the server has not taken yet
    HistoryWaitingTip,  // what the mark means
    HistoryStillReading,
    // The events that waited for the server reached it; %1 the server.
    HistoryQueueSent,
    // Reading a long ride log stopped by its reader.
    LogReadCancelled,
    // The analysis running off the window's thread: its state and the button that stops it.
    AnalysisRunning,
    AnalysisCancel,
    AnalysisCancelled,
    // The ride log viewer reading a log off the window's thread; %1 the file.
    ViewerReading,
    // The port: a device that went away and came back, the devices present in the Com menu, the
    // way into the dialout group; %1 the port and its device as the status bar names them.
    LinkReopening,  // the state after "COM n (device): " while a vanished device is waited for
    PortLost,
    PortBack,
    // The device went away while the unit stored a programmed set: the message line, and the
    // status bar's line with %1 the port.
    StoringNotConfirmed,
    StoringNotConfirmedWhy,
    ComSerialNumber,  // %1 the adapter's serial number
    ComNoDevices,
    JoinDialout,
    // Operations on a block of a map or curve: refusals, the clipboard's faults and the result.
    BlockNotEditable,
    BlockEmpty,
    BlockOutside,
    BlockReadOnly,
    BlockNegativeScale,
    BlockBadValue,
    BlockBusy,  // while a transfer or a tuning run goes on
    BlockTextEmpty,
    BlockTextNotANumber,  // %1 line, %2 field
    BlockTextRagged,      // %1 line
    BlockDone,            // %1 table, %2 cells changed, %3 limited
    // What a screen reader calls the editor's fields and arrows, and how it describes them.
    AccessMapCell,     // %1 map, %2 TP or IAP, %3 the row's percent, %4 the column's rpm
    AccessMapSpeed,    // %1 map, %2 column from 1, %3 the speeds' caption
    AccessCurveSpeed,  // %1 curve, %2 point from 1, %3 the speeds' caption
    AccessCurveValue,  // %1 curve, %2 point from 1, %3 its rpm, %4 the values' caption
    AccessStepUp,      // %1 the field
    AccessStepDown,
    AccessColumnUp,  // %1 map, %2 column from 1
    AccessColumnDown,
    AccessRange,       // %1 lowest, %2 highest, %3 step
    AccessTableKeys,   // follows the range in a table's fields
    AccessMoreMenus,   // the menu bar's button for the menus it has no room for
    AccessClearField,  // a text box's clear button; %1 the box
    AccessSelectAll,   // a table's corner button
    // The parameter sheet: its dialog, its headings, and captions the window shows in English only.
    SheetTitle,
    SheetNotePrompt,
    SheetPrint,
    SheetCancel,
    SheetDate,
    SheetFile,
    SheetNoFile,
    SheetUnit,
    SheetUnitText,  // %1 name and version, %2 date, %3 time of the unit's program
    SheetUnitNotRead,
    SheetType,
    SheetNoType,  // %1 the code
    SheetNote,
    SheetYes,
    SheetNo,
    SheetPoint,
    SheetSpeed,
    SheetVoltage,
    SheetThrottleRows,
    SheetPressureRows,
    SheetCellsPercent,
    SheetClutchTime,
    SheetClutchInput,
    SheetTachoLambda,
    SheetThrottleSensor,
    SheetTps0,
    SheetTps100,
    SheetStartTime,
    SheetCoolingTemperature,
    SheetIapToTps,
    SheetPageOf,       // %1 page, %2 pages
    SheetPrinted,      // %1 the printer or the file
    SheetPrintFailed,  // %1 the printer or the file
    SheetBusy,         // while a transfer runs
    // The graphs of the advance curve and the fuel maps (View menu).
    GraphTitle,
    GraphChoice,
    GraphGrid,
    GraphNo3d,        // why the shaded grid stands in for the surface
    GraphSoftware3d,  // why the shaded grid comes first where OpenGL is drawn in software
    GraphAdvanceAxis,
    GraphCellAxis,
    // The selection of a map or the curve: its context menu, the values it asks for, its step.
    BlockCopy,
    BlockPaste,
    BlockSelectAll,
    BlockSet,
    BlockAdd,
    BlockScale,
    BlockInterpolateRows,
    BlockInterpolateColumns,
    BlockInterpolateBoth,
    BlockSmooth,
    BlockFillDown,
    BlockFillRight,
    BlockAskSet,
    BlockAskAdd,
    BlockAskScale,
    ChangeBlock,
    BlockCopied,  // %1 table, %2 rows, %3 columns
    // A pasted number that may carry a thousands separator.
    BlockTextThousands,  // %1 line, %2 field
    // The targets file beside an opened parameter file cannot be read: the set has the defaults.
    TargetsFileDamaged,  // %1 the targets file
    // The parameter sheet's target lambda tables.
    SheetTargets,
    SheetTargetsRemark,
    Count_,
};

// The message in three languages.
const Text3& MessageText(Msg id);

// The message in a language; nothing for a language outside 0..2.
inline std::optional<std::string_view> Pick(int language, Msg id) {
    return Pick(language, MessageText(id));
}

// Tab captions of the two throttle map pages for a TPS_MODE value (0..3) in a language: a hidden
// map's tab keeps a few blanks so that both tabs stay in place. Nothing (the tab keeps its text)
// for a mode above 3 or a language outside 0..2.
struct TpTabTexts {
    std::optional<std::string_view> tp14, tp23;
};
TpTabTexts PickTpTabCaptions(std::uint8_t tps_mode, int language);

}  // namespace fenrola
