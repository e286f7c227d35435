/*
 * Keeps the texts of drill-through in one table and builds from it the module state that
 * drill-through code switches to before it loads a string by ID. Messages for the user stand
 * beside values that steer the program, such as registry keys and parts of the log file name, so
 * an edit here can change behaviour as well as wording.
 */
#include "drillthrough/dt_module.h"

namespace {

// Where CReportWriterTarget::Execute and WithText fill in a message, they replace only its first
// "%s"; without that mark the message appears without the detail. IDS_DT_RW_SERVER_KEY needs its
// leading backslash because it is joined directly to the class name. IDS_DT_LOG_EXTENSION has no
// point because CreateLogFileName adds one: number 7 gives the base name followed by "007.LOG".
constexpr win::StringResource kStrings[] = {
    {IDS_DT_SCOPE, "Scope:"},
    {IDS_DT_SCOPE_CUBE, "Cube"},
    {IDS_DT_SCOPE_MEASURE, "Measure"},
    {IDS_DT_SCOPE_CELL, "Cell"},
    {IDS_DT_TYPE, "Type:"},
    {IDS_DT_TYPE_REPORT_WRITER, "Tavirel Report"},
    {IDS_DT_TYPE_DESKTOP_REPORT, "Zorvane Report"},
    {IDS_DT_TYPE_CUBE, "Hexabloc"},
    {IDS_DT_TYPE_MACRO, "Macro"},
    {IDS_DT_TYPE_LINKED_PARTITION, "Essbase linked partition"},
    {IDS_DT_TYPE_EXTERNAL, "External"},
    {IDS_DT_REPORT_CLASS_MARK, ".Report."},
    {IDS_DT_INVOKE_FAILED, "ZVXL  is unable to invoke Tavirel's drill through method."},
    {IDS_DT_ERRORS_REPORTED, "Errors were reported during drill through:\n\n%s"},
    {IDS_DT_RW_PROGRAM_MISSING,
     "Zorvane For Excel is unable to continue because the Tavirel executable described in the "
     "registry does not exist on this computer."},
    {IDS_DT_RW_INVALID_KEY,
     "Zorvane is unable to continue because there is an invalid registry key for Tavirel. "
     "Adjust the entry in the registry."},
    {IDS_DT_RW_NOT_REGISTERED,
     "Zorvane For Excel is unable to find the registry entry for Tavirel. Ensure that Tavirel is "
     "on your PC and that you have launched it at least once."},
    {IDS_DT_RW_EXTENSION_KEY, ".tlr"},
    {IDS_DT_RW_SERVER_KEY, "\\protocol\\StdFileEditing\\server"},
    {IDS_DT_REMOTE_DBMS, "ZVDSRemote"},
    {IDS_DT_ERROR, "Drill Through Error"},
    {IDS_DT_INVALID_SELECTION, "Cannot drill through. Invalid file selection."},
    {IDS_DT_LINK_FAILED, "Failed to link to Tavirel."},
    {IDS_DT_DESKTOP_EXTENSION_KEY, ".ZVR"},
    {IDS_DT_DESKTOP_NOT_REGISTERED,
     "Zorvane For Excel is unable to find the registry entry for Zorvane For Windows. Ensure "
     "that Zorvane For Windows is on your PC and that you have launched it at least once."},
    {IDS_DT_DESKTOP_PROGRAM_MISSING,
     "Zorvane For Excel is unable to continue because the Zorvane For Windows executable "
     "described in the registry does not exist on this computer."},
    {IDS_DT_LOG_BASE_NAME, "ZVXLDrillThrough"},
    {IDS_DT_LOG_EXTENSION, "LOG"},
    {IDS_DT_DESKTOP_CURVER_KEY, "SOFTWARE\\Classes\\ValtraneZorvane.Report\\CurVer"},
    {IDS_DT_DESKTOP_CLSID_KEY, "SOFTWARE\\Classes\\%s\\CLSID"},
    {IDS_DT_OUTSIDE_FOLDERS,
     "Cannot drill through. The target's file %s lies outside the cube's folder and the "
     "drill-through search folders, and no file of its name is in them."},
    {IDS_DT_FILE, "File:"},
    {IDS_DT_FILE_NOT_FOUND, "%s (not found in the cube's folder or the search folders)"},
    {IDS_DT_FILE_REFUSED, "%s (outside the cube's folder and the search folders: refused)"},
    {IDS_DT_NO_TARGETS, "Cannot drill through. The cell has no drill-through targets."},
};

}  // namespace

// The table is constexpr, so it is ready before this constructor reads it, and it lasts as long as
// the program.
const win::ModuleState kDTModule("ZVXDT", kStrings);
