// A drill target: one entry of a cell's drill list, what every kind of target shares (its fields,
// the property lines the chooser shows, the default flag, the measure and the link from the
// drilled cell), and the search for its file and its per-run log (target_files.cpp).
//
// Drill list entries are fields separated by 0x1C: type, scope, identifier, description, then
// "name=value" properties each closed by 0x1C. The link text is "target[TAB extra] LF context".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/black_box.h"
#include "drillthrough/drill_through_svr.h"

// How one target is reached from one cell: what the data server's drill link says.
class CLinkInfo {
public:
  // With the preferences' location replacement on, a first line without ";" is moved to the
  // target location folder (its own folder dropped).
  CLinkInfo(const std::string& link, const std::string& info,
            const CDrillThroughPreferences* preferences);

  const std::string& GetTarget() const { return target_; }
  const std::string& GetFirstExtra() const { return first_extra_; }
  const std::string& GetSecondExtra() const { return second_extra_; }
  const std::string& GetDrillContext() const { return drill_context_; }

private:
  std::string target_;
  std::string first_extra_;
  std::string second_extra_;
  std::string drill_context_;
};

class CDrillTarget {
public:
  // The drill-list type numbers of the kinds the system runs.
  enum : std::uint16_t {
    kReportWriterReport = 1,
    kDesktopReport = 2,
    kCube = 3,
    kLinkedPartition = 6,
  };

  CDrillTarget() = default;
  CDrillTarget(const std::string& entry, std::uint16_t connection, CDrillThroughSvr* server,
               CDrillThroughPreferences* preferences);
  CDrillTarget(const CDrillTarget&) = delete;
  CDrillTarget& operator=(const CDrillTarget&) = delete;
  virtual ~CDrillTarget();

  virtual void Execute(const std::uint32_t* cell_context, std::intptr_t workbook, int ask_user) = 0;
  virtual int Validate(int ask_user, std::intptr_t workbook) = 0;

  std::uint16_t GetType() const { return type_; }
  std::uint16_t GetScope() const { return scope_; }
  std::string GetName() const { return name_; }
  std::string GetDescription() const { return description_; }
  // The target's file: as the drill list names it until a run found it, its full path after.
  std::string GetIdentifier() const { return identifier_; }
  std::string GetMeasureLabel() const { return measure_label_; }
  void SetMeasureLabel(std::string label) { measure_label_ = std::move(label); }
  std::uint32_t GetMeasureId() const { return measure_id_; }
  void SetMeasureId(std::uint32_t measure_id) { measure_id_ = measure_id; }
  int IsDefault() const { return default_; }
  void SetAsDefault(int on) { default_ = on; }
  const std::vector<std::string>* GetProperties() const { return &properties_; }
  const CLinkInfo* GetLinkInfo() const { return link_.get(); }
  // The log file's name in the home folder once a run created it.
  const std::string& GetLogFileName() const { return log_file_name_; }

  // Looks for the file the target opens as a run would, without asking anybody, for the chooser
  // to show: its full path, or the listed name and why it is not opened.
  void FindShownFile(std::intptr_t workbook);
  const std::string& GetShownFile() const { return shown_file_; }

  // Asks the data server for the link from the cell to this target; on status 0 the link
  // record is replaced. Answers the status.
  std::int16_t SetLinkInfo(const std::uint32_t* cell_context);

  // The target's log, created and opened on first use.
  CBlackBox* GetLogFile();

protected:
  // Builds the property lines once: the Type line, one line per property, the Scope line.
  void SetProperties(const std::string& text);

  // Target files (target_files.cpp). A target's file is looked for only inside the search
  // directories (the cube's folder first), the search roots, and where the user points: a file
  // named by an absolute path, or by one that climbs out of the folder, is looked for by its name
  // alone, never where the path points.
  void GetSearchDirectories(std::vector<std::string>& directories, std::intptr_t workbook);
  // With ask_user, a file not found is asked for, and a refused path is named in a message.
  int ResolveFilename(const std::vector<std::string>& directories, const std::string& file,
                      std::string& found, int ask_user);
  int FileExists(const std::string& path, std::string& full_path);
  // The file at the path relative to the folder, when it lies below the folder.
  bool FindBelow(const std::string& folder, const std::string& relative, std::string& found);
  // Reserves the first free name "<base>NNN.<extension>" in the home folder; empty when none.
  virtual std::string CreateLogFileName(const std::string& base, const std::string& extension);
  void DeleteLogFile();

  // Finds the listed identifier's file and makes the identifier its full path.
  bool FindTargetFile(int ask_user, std::intptr_t workbook);
  // The same without asking; a file not found is named inside the first search directory, and
  // only a path of a place of its own is refused (in a message, with ask_user).
  bool FindOrNameTargetFile(int ask_user, std::intptr_t workbook);
  // What the chooser shows as the target's file.
  virtual std::string ShownFile(std::intptr_t workbook);
  // Writes the run's three lines (the link's target, the description, `context`), then closes
  // and deletes the log as the preferences say.
  void LogRun(const std::string& context);
  // Shows a message of the library's string table through the server, when there is one.
  void ShowMessage(std::uint32_t id);

  CDrillThroughSvr* server_ = nullptr;
  CDrillThroughPreferences* preferences_ = nullptr;
  std::uint16_t type_ = 0;
  std::uint16_t scope_ = 0;
  std::uint16_t connection_ = 0;
  std::string identifier_;
  // The identifier as the drill list gave it, from which every search starts again.
  std::string listed_identifier_;
  std::string name_;
  std::string description_;
  std::vector<std::string> properties_;
  int default_ = 0;
  std::unique_ptr<CBlackBox> log_;
  std::unique_ptr<CLinkInfo> link_;
  std::uint32_t measure_id_ = 0;
  std::string measure_label_;
  std::string log_file_name_;
  std::string shown_file_;
};

class CDrillTargetFactory {
public:
  // The targets of a drill list in its order; entries of kinds the system does not run are
  // skipped. The caller owns the list.
  std::unique_ptr<CDrillTargetList> CreateTargetList(const std::string& drill_list,
                                                     std::uint16_t connection,
                                                     CDrillThroughSvr* server,
                                                     CDrillThroughPreferences* preferences);
};
