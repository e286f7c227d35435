// What drill-through needs from the server program: the callback interface the server implements,
// the part of a worksheet that remembers a drill-through opened it, and the user's drill-through
// preferences.
//
// The workbook value is the server's own pointer-sized value; drill-through hands it back to the
// callbacks unchanged and never reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrillTarget;

// A list of targets owns them; the server's chooser reads it.
using CDrillTargetList = std::vector<std::unique_ptr<CDrillTarget>>;

class CDrillThroughSheet {
public:
  virtual ~CDrillThroughSheet() = default;

  std::uint32_t GetDrillThroughMeasure() const { return measure_id_; }
  void SetDrillThroughMeasure(std::uint32_t measure_id) { measure_id_ = measure_id; }
  bool OpenedByDrillThrough() const { return opened_; }
  void SetOpenedByDrillThrough(bool opened) { opened_ = opened; }

private:
  std::uint32_t measure_id_ = 0;
  bool opened_ = false;
};

class CDrillThroughPreferences {
public:
  virtual ~CDrillThroughPreferences() = default;

  int GetDeleteLogFile() const { return delete_log_file_; }
  void SetDeleteLogFile(int on) { delete_log_file_ = on; }
  int GetReplaceDefaultTargetLocation() const { return replace_location_; }
  void SetReplaceDefaultTargetLocation(int on) { replace_location_ = on; }
  std::string GetTargetLocationPath() const { return location_path_; }
  void SetTargetLocationPath(const std::string* path) { location_path_ = *path; }

private:
  int delete_log_file_ = 1;
  int replace_location_ = 0;
  std::string location_path_;
};

class CDrillThroughSvr {
public:
  CDrillThroughSvr() = default;
  // The interface has no state: copies copy nothing.
  CDrillThroughSvr(const CDrillThroughSvr&) {}
  CDrillThroughSvr& operator=(const CDrillThroughSvr&) { return *this; }
  virtual ~CDrillThroughSvr() = default;

  // Opens a desktop or portable report target; the answer is not used.
  virtual std::int32_t OpenReportTarget(CDrillTarget* target, std::intptr_t workbook) = 0;
  // Opens the target cube in a new worksheet; null when nothing opened.
  virtual CDrillThroughSheet* OpenCubeTarget(CDrillTarget* target, std::intptr_t workbook) = 0;
  // A path whose folder is searched for target files after the cube's.
  virtual std::string GetDefaultDirectory(std::intptr_t workbook) = 0;
  // The file the user picks for the wanted name; empty when none.
  virtual std::string LocateFile(const std::string& file) = 0;
  // The target the user chooses; null when the chooser was cancelled.
  virtual CDrillTarget* ChooseTarget(const CDrillTargetList& targets) = 0;
  // Puts a drill context on a sheet; the answer is not used.
  virtual std::int32_t ApplyDrillContext(CDrillThroughSheet* sheet, const std::string& context,
                                         const std::string& measure_label) = 0;
  // A sheet of the cube that an earlier drill-through opened for the measure, or null.
  virtual CDrillThroughSheet* FindDrillThroughSheet(const std::string& connection,
                                                    std::uint32_t measure_id,
                                                    std::intptr_t workbook) = 0;
  // Shows the message; an empty one shows nothing.
  virtual void ShowError(const std::string& message) = 0;
  // The folder of the cube file whose drill list is run and, for a sub-cube, its parent cube's
  // folder (a sub-cube carries its parent's targets); none for a cube that is no local file.
  // Its targets' files are looked for there before anywhere else.
  virtual std::vector<std::string> GetCubeDirectories(std::intptr_t workbook) = 0;
};
