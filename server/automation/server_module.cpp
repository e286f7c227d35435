/*
 * Holds the server's texts in one table and looks them up by id. ServerString makes the server's
 * module current for the lookup, and FormatServerString fills the placeholders of the text it
 * returns. The table serves more than the screen: the settings code also uses its entries as
 * registry section and value names, key path patterns and file names. Changing such an entry makes
 * the program look in another place, so preferences already stored under the old name are no
 * longer found. A new text needs an id in the header's enum and a row at the matching place here.
 */
#include "server/automation/server_module.h"

#include "common/text.h"
#include "win/string_table.h"

namespace {

// Kept in id order.
constexpr win::StringResource kStrings[] = {
    {IDS_REGISTER_CONNECT_FAILED,
     "Error while registering ZVXLSrv application: failed to connect to HKEY_CLASSES_ROOT."},
    {IDS_REGISTER_APPLICATION_FAILED,
     "Error while registering ZVXLSrv.Application: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
    {IDS_REGISTER_XLSERVER_FAILED,
     "Error while registering ZVXLSrv.XLServer: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
    {IDS_REGISTER_PUMP_MISSING, "Error while registering ZVXLDataPump DLL: cannot find %s."},
    {IDS_REGISTER_PUMP_CONNECT_FAILED,
     "Error while registering ZVXLDataPump DLL: failed to connect to HKEY_CLASSES_ROOT."},
    {IDS_REGISTER_PUMP_FAILED,
     "Error while registering ZVXLDataPump DLL: failed to create registry entry in "
     "HKEY_CLASSES_ROOT."},
    {IDS_PUMP_FRIENDLY_NAME, "Valtrane Zorvane for Excel Data Pump"},
    {IDS_APPLICATION_FRIENDLY_NAME, "Valtrane Zorvane for Excel ZVXLSrv Application"},
    {IDS_XLSERVER_FRIENDLY_NAME, "Valtrane Zorvane for Excel ZVXLSrv XLServer"},
    {IDS_RENDITION_PROFILE, "rendition.cfg"},
    {IDS_ABOUT_TITLE, "About %1"},
    {IDS_LEGAL_NOTICE,
     "Warning: this computer program is protected by copyright law and international treaties. "
     "Unauthorized reproduction or distribution of this program, or any portion of it, may "
     "result in severe civil and criminal penalties."},
    {IDS_CONNECTION_NOT_OPEN,
     "The connection to %s has not been opened. Click OK to connect to the cube, or Cancel to "
     "return to Excel."},
    {IDS_TOO_MUCH_DATA,
     "There is too much data to write to the Excel Worksheet (%ld rows by %ld columns). Excel has "
     "a maximum of %ld rows by %ld columns. Please reduce the number of rows or columns "
     "appropriately."},
    {IDS_NOT_ZVXL_WORKSHEET, "This worksheet was not created by Zorvane for Excel."},
    {IDS_MODULE_FILE_FAILED,
     "Could not open the temporary file while saving.\nFile name: %s\nError code: %d"},
    {IDS_NO_CUBE_REFERENCE, "Could not find a reference to the cube %s."},
    {IDS_ESTABLISHING_CONNECTION, "Establishing the connection to %s"},
    {IDS_UPDATING_WORKSHEET, "Updating the worksheet %d%%"},
    {IDS_EXTRACTION_DENIED, "Extraction of a subcube from %s has been denied."},
    {IDS_UNABLE_TO_SAVE_FILE, "Unable to save file %s. Reason: %s"},
    {IDS_SECTION_SHEET_PREFERENCES, "Sheet Preferences"},
    {IDS_AUTO_LOAD, "Auto Load"},
    {IDS_AUTO_UPDATE_CATEGORIES, "Auto Update Categories"},
    {IDS_FORMAT_BORDERS, "Format Borders"},
    {IDS_FORMAT_MEASURES, "Format Measures"},
    {IDS_MAX_UNDOS, "Maximum Number of Undos"},
    {IDS_SECTION_SUPPRESSION, "Suppression"},
    {IDS_SUPPRESS_DIVIDE_BY_ZERO, "Divide by Zero"},
    {IDS_SUPPRESS_MISSING_VALUES, "Missing Values"},
    {IDS_SUPPRESS_OVERFLOW_VALUES, "Overflow Values"},
    {IDS_SUPPRESS_ZEROS, "Zeros"},
    {IDS_CUBE_FILE_FILTER, "Zorvane Cube (*.mdc)"},
    {IDS_INDENT_CATEGORIES, "Indent Categories"},
    {IDS_DISK_FULL, "The disk is full"},
    {IDS_ACCESS_DENIED, "Access denied"},
    {IDS_INVALID_PATH, "Invalid path"},
    {IDS_LABEL_TOO_LONG,
     "=ZVQueryLabel(GetWB(), \"%s\", \"#LABEL_TOO_LONG\", \"#LABEL_TOO_LONG\", "
     "\"#LABEL_TOO_LONG\")"},
    {IDS_AUTO_SHEET_NAMING, "Automatic sheet naming"},
    {IDS_GENERATE_QUERIES, "Automatically generate queries"},
    {IDS_SHEET_NAME_NUMBERED, "%s (%ld)"},
    {IDS_BOLD_DRILL_CUES, "Bold drill cues"},
    {IDS_SHOW_FILTER_ON_SHEET, "Show filter on sheet"},
    {IDS_SHOW_FILTER_BAR, "Show filter bar"},
    {IDS_FILTER_NOT_REPORT_CAPTION, "Zorvane filter"},
    {IDS_FILTER_NOT_REPORT_DESCRIPTION,
     "This control is only available for Zorvane for Excel sheets"},
    {IDS_FILTER_INFORMATION, "Filter Information:"},
    {IDS_ALERT_BEFORE_OVERWRITE, "Alert before overwriting sheet"},
    {IDS_UNPROTECT_WARNING,
     "Removing protection from the worksheet will allow subsequent actions to overwrite your "
     "changes. Do you want to proceed?"},
    {IDS_FILTER_CUBE_CLOSED_DESCRIPTION, "The cube is not open."},
    {IDS_FILTER_CUBE_CLOSED_CAPTION, "Cube not Open"},
    {IDS_WRONG_DATA_SERVER_VERSION,
     "Wrong version of the Zorvane Data Server. You need to install a version with a number "
     "greater or equal to %ld and less than %ld"},
    {IDS_WORKSHEET_PROTECTED,
     "Zorvane for Excel can not proceed because the worksheet is protected."},
    {IDS_COPYRIGHT_FILE, "cpyright.hlp"},
    {IDS_QUICK_TOUR_FILE, "ZVXLTour.exe"},
    {IDS_QUICK_TOUR_NOT_FOUND, "Could not find the Quick Tour file."},
    {IDS_QUICK_TOUR_PATH_NOT_FOUND, "Could not find the path to the Quick Tour file."},
    {IDS_QUICK_TOUR_FAILED, "An error occurred while starting the Quick Tour."},
    {IDS_ONLINE_BOOKS_FILE, "zvxl_disc.pdf"},
    {IDS_ONLINE_BOOKS_NOT_FOUND, "Could not find Zorvane for Excel on-line books."},
    {IDS_ONLINE_BOOKS_PATH_NOT_FOUND,
     "Could not find the path to Zorvane for Excel on-line books."},
    {IDS_ONLINE_BOOKS_FAILED, "An error occurred while starting Zorvane for Excel on-line books."},
    {IDS_HELP_FILE, "zvxlsrv.hlp"},
    {IDS_ON_THE_WEB_FILE, "OnTheWeb.htm"},
    {IDS_RENDITION_LOCATIONS_KEY, "SOFTWARE\\%s\\Rendition Locations"},
    {IDS_RENDITION_LOCATIONS_WEB_KEY, "SOFTWARE\\%s\\Rendition Locations"},
    {IDS_RENDITION_TOUR_KEY, "SOFTWARE\\%s\\Rendition Locations\\Tour"},
    {IDS_ON_THE_WEB_NOT_FOUND, "Could not find the Valtrane On the Web HTML file."},
    {IDS_ON_THE_WEB_PATH_NOT_FOUND,
     "Could not find the path to the Valtrane On the Web HTML file."},
    {IDS_ON_THE_WEB_FAILED, "An error occurred while starting the Valtrane On the Web HTML file."},
    {IDS_SECTION_RANKING, "Ranking"},
    {IDS_HIGHEST_IS_ONE, "Highest is one"},
    {IDS_AUTO_RERANK, "Auto ReRank"},
    {IDS_SHOW_ALL_ORDINALS, "Show all ordinals"},
    {IDS_ORDINALS_TO_SHOW, "Top(positive)/Bottom()negative N ordinals to show"},
    {IDS_SORT_ORDINALS_ORDER, "Sort ordinals order(0 = none, 1 = ascending, 2 = descending)"},
    {IDS_SECTION_DRILL_THROUGH, "Drill Through"},
    {IDS_USE_NEW_REPORT_LOC, "Use New Report Loc"},
    {IDS_NEW_REPORT_LOC, "New Report Loc"},
    {IDS_DELETE_LOG, "Delete Log"},
    {IDS_SUBSET_DEFINITIONS, "Subset Definitions"},
    {IDS_WARN_BEFORE_BREAKING_SUBSETS, "Warn before breaking subsets"},
    {IDS_SAVE_CONNECTIONS_FAILED,
     "Error: could not save Zorvane Cube connection information. This workbook may not update "
     "when re-opened."},
    {IDS_ADDIN_NOT_INSTALLED,
     "Workbook contains Zorvane for Excel data but the Zorvane for Excel add-in is not installed. "
     "The workbook will be opened with Zorvane for Excel information removed."},
    {IDS_FIND_SUBSET_IN_USE,
     "You cannot delete the selected find query because it is currently being used by an "
     "advanced subset. To remove the query the advanced subset must be deleted first."},
    {IDS_DOCUMENTATION_VALUE, "Documentation"},
    {IDS_TOUR_VALUE, "Zorvane for Excel"},
    {IDS_PORTABLE_REPORTS, "Zorvane Portable Reports"},
    {IDS_CHOOSE_A_REPORT, "Choose a Report"},
    {IDS_PORTABLE_REPORT_FILTER, "Zorvane Portable Report (*.zvx)"},
    {IDS_CUBES_GROUP, "Zorvane Cubes"},
    {IDS_SAVE_UNOPENED_CUBE, "Cannot save a report with un-opened cube."},
    {IDS_SECTION_GRID_PROPERTIES, "Grid Properties"},
    {IDS_COLUMN_WIDTH, "Column Width"},
    {IDS_LOCAL_CUBE_NOT_AVAILABLE, "This option is not available for local cubes"},
    {IDS_WEB_SUPPORT_KEY, "WebSupport"},
    {IDS_LINK_ONLINE_SUPPORT, "Online Support"},
    {IDS_LINK_WHATS_NEW, "Whats New"},
    {IDS_LINK_SERVICES_AND_TRAINING, "Services and Training"},
    {IDS_LINK_HOME_PAGE, "Home Page"},
    {IDS_LINK_COMPANY_NEWS, "Company News"},
    {IDS_LINK_FAQS, "Frequently Asked Questions"},
    {IDS_BOOKS_KEY, "Books"},
    {IDS_BOOK_FILE, "zvxl_disc.pdf"},
    {IDS_BROWSER_FAILED, "An error occurred while opening the Internet browser."},
    {IDS_BOOK_FILE_NOT_FOUND,
     "The file could not be found. Please make sure that the file exists in the specified path."},
    {IDS_PDF_READER_MISSING, "Acrobat Reader needs to be installed in order to open a PDF file."},
    {IDS_REPORT_NOT_OPENED, "The report could not be opened."},
    {IDS_CUB_FILE_FILTER, "Pivot Table Services Cube (*.cub) "},
    {IDS_ENTERPRISE_SERVER, "Zorvane Enterprise Server"},
    {IDS_COPYRIGHT_NOT_FOUND, "Could not find the copyright file."},
    {IDS_COPYRIGHT_PATH_NOT_FOUND, "Could not find the path to the copyright file."},
    {IDS_COPYRIGHT_FAILED, "An error occurred while starting the copyright file."},
    {IDS_NAVIGATOR_NOT_AVAILABLE,
     "The Zorvane Navigator could not be started: its control is not installed."},
    {IDS_NAVIGATOR_NO_NEW_WORKSHEET,
     "No worksheet could be added for the navigator's report. Nothing was written."},
    {IDS_UNABLE_TO_READ_REPORT, "Unable to read the report file %s. Reason: %s"},
    {IDS_REPORT_CUBE_NOT_OPENED, "The cube the report names could not be opened."},
    {IDS_REPORT_INCOMPLETE, "The report lacks its axes, its filter or its settings."},
    {IDS_REPORT_NO_WORKSHEET, "No worksheet could be added for the report."},
    {IDS_HELP_NOT_INSTALLED, "The help file is not installed, or it could not be opened."},
    {IDS_REPORT_FILE_NOT_OPENED, "The file could not be opened: %s."},
    {IDS_REPORT_FILE_TOO_LARGE, "The file is larger than a report may be."},
    {IDS_NO_DRILL_CONTEXT,
     "Cannot drill through. The cell is no data cell of the report's cube: it lies outside the "
     "crosstab or shows a ranked or calculated value."},
    {IDS_ZVQ_ARGUMENT_COUNT,
     "The query formula cannot be answered. ZVQuery takes 6 arguments; this formula has %s."},
    {IDS_ZVQ_WRONG_WORKBOOK,
     "The query formula cannot be answered. Its first argument, %s, is not GetWB()."},
    {IDS_ZVQ_UNKNOWN_CUBE,
     "The query formula cannot be answered. Its cube argument, \"%s\", names no cube of this "
     "workbook."},
    {IDS_ZVQ_UNKNOWN_CONTEXT,
     "The query formula cannot be answered. Its context argument, \"%s\", names no context of "
     "the cube in this workbook's codes."},
    {IDS_ZVQ_UNKNOWN_MEASURE,
     "The query formula cannot be answered. Its measure argument, \"%s\", names no cell of the "
     "cube in this workbook's codes."},
    {IDS_ZVQ_UNKNOWN_CURRENCY,
     "The query formula cannot be answered. Its currency argument, \"%s\", names no currency of "
     "the cube."},
    {IDS_ZVQ_WRONG_CACHED_VALUE,
     "The query formula cannot be answered. The cube is not open, and its cached value argument, "
     "\"%s\", is not a value the server wrote."},
    {IDS_ZVQ_DIMENSION_TWICE,
     "The query formula cannot be answered. Its context argument, \"%s\", names more than one "
     "category of one dimension."},
    {IDS_ZVQ_UNREADABLE,
     "The query formula cannot be read: a parenthesis or a quoted text in it is not closed."},
};

}  // namespace

// The module is named ZVXLSrv and is built over the table above, so a text becomes reachable by id
// through this object and not through the table itself. A const object at namespace scope would
// normally be private to its file; the extern declaration in the header is what lets other files
// switch to it, so the header must stay included here. Nothing here orders its construction
// against global objects of other files, so text lookups belong in code that runs after start-up
// or in values made on first use, as the class identifiers of the registration are.
const win::ModuleState kServerModule("ZVXLSrv", kStrings, win::ModuleRole::Program);

// Callers may use this whatever module is current, because it makes its own switch. That is why
// code such as the documentation path getters can ask for texts without switching first. Each call
// looks the text up again and returns a string of its own, which the caller may change or keep.
// The result is the raw entry: placeholders such as %s are still in it, so a text with arguments
// goes through FormatServerString, or through FormatLiteral when the caller adds the arguments
// itself.
std::string ServerString(SERVER_STRING_ID id) {
  // LoadString is given an id and no module, so it depends on which module is current. The switch
  // is a named local on purpose: an unnamed temporary would end at its semicolon, before the
  // lookup runs.
  win::ModuleStateSwitch module(kServerModule);
  // The returned string is complete before the switch is destroyed, so the lookup has ended by the
  // time its scope closes.
  return win::LoadString(id);
}

// The arguments are texts and are taken in the order of the placeholders, so a caller turns
// numbers into text first. For example, IDS_UNABLE_TO_SAVE_FILE with "a.zvx" and "Access denied"
// gives "Unable to save file a.zvx. Reason: Access denied". Whoever rewords an entry must keep the
// number and order of its placeholders, since the compiler does not compare them with the
// arguments passed. The title entry with %1 is of another kind and is filled by
// win::FormatString1.
std::string FormatServerString(SERVER_STRING_ID id, std::initializer_list<std::string_view> args) {
  // The temporary text from ServerString lives until the end of this statement, so it is still
  // there while FormatLiteral reads it. The views in args likewise need their texts only for the
  // duration of the call.
  return FormatLiteral(ServerString(id), args);
}
