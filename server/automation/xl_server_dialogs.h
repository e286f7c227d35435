// The dialogs the server's requests and its workbook cubes run modally, one small function each,
// over the spreadsheet's main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDrillTarget;
class CWorkbookCube;

// The missing-cube dialog: the connection the user accepts, or empty after Cancel. The dialog's
// connection field starts with `location`, which an OK accepts as it stands.
std::string RunMissingCubeDialog(const std::string& location, bool server_client);
// The cube connections dialog over the workbook's cubes; the button (IDOK 1 when accepted).
std::int32_t RunCubeConnectionsDialog(const std::vector<CWorkbookCube*>& cubes,
                                      const std::string& workbook_name,
                                      const std::string& sheet_name);
// The save dialog of a report or its sub-cube: the file chosen, empty when none was.
std::string RunSaveAsDialog(const std::string& file_name, const std::string& filter);
// The preferences; their answer is not used.
void RunPreferencesDialog();
// The overwrite warning with its question: 1 to go on, 2 to stop.
std::int32_t RunOverWriteWarning(const std::string& question);
// The explanation of a query cell.
void RunExplainDialog(const std::string& filter, const std::string& cell,
                      const std::string& currency, CWorkbookCube* cube);
// The drill-through chooser over the targets: the one chosen, null after Cancel.
CDrillTarget* RunDrillThroughChooser(const std::vector<CDrillTarget*>& targets);
// The file the user points to in the open file dialog, offered the name and the filter; the
// name itself after Cancel.
std::string RunLocateFileDialog(const std::string& file, const std::string& filter);
