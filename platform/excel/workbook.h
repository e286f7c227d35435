// A workbook: its worksheets in order, the handler its OnSave names, and the macro modules
// imported into it. Closing it leaves every reference to it and its sheets dead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "excel/excel_object.h"
#include "ole/ref.h"

namespace excel {

class Worksheet;

// Limits the workbook file keeps (excel/workbook_file.h).
inline constexpr std::size_t kMaxModules = 1024;
inline constexpr std::size_t kMaxModuleText = 1024 * 1024;

struct MacroModule {
  std::string name;
  std::string text;
  // Imported by the add-in when it saved the workbook; its next save replaces these.
  bool from_addin = false;
  friend bool operator==(const MacroModule&, const MacroModule&) = default;
};

// One version of a file: which file it is, how long, and when it last changed. A save replaces
// the file by a new one, so the file itself tells one save from the next.
struct FileVersion {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t changed_ns = 0;
  // When the file was made; 0 where the file system does not keep it. A deleted file's inode is
  // given to the next file made, which this tells apart.
  std::int64_t born_ns = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

class Workbook : public ExcelObject {
public:
  Workbook(Application& app, std::string name);
  ~Workbook() override;

  Application* App() const override { return app_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& OnSave() const { return on_save_; }
  void SetOnSave(std::string procedure) { on_save_ = std::move(procedure); }
  // Whether the workbook holds nothing its file does not: true for a new workbook and one just
  // opened or saved; a change to a cell, a worksheet's name, width or gridlines, or a worksheet
  // added or deleted makes it false.
  bool Saved() const { return saved_; }
  void SetSaved(bool saved) { saved_ = saved; }
  // The version of its file the workbook was read from or last saved as; none for a new one.
  const std::optional<FileVersion>& FileRead() const { return file_read_; }
  void SetFileRead(std::optional<FileVersion> version) { file_read_ = version; }

  const std::vector<ole::Ref<Worksheet>>& Sheets() const { return sheets_; }
  // Named "Sheet<n>" with an n not taken; inserted before position `before` (1-based), at the
  // end for 0.
  ole::Ref<Worksheet> AddSheet(std::int32_t before = 0);
  std::int32_t IndexOf(const Worksheet& sheet) const;
  ole::Ref<Worksheet> Sheet(std::int32_t index) const;
  ole::Ref<Worksheet> SheetNamed(std::string_view name) const;
  void DeleteSheet(Worksheet& sheet);
  Worksheet* ActiveSheet() const { return active_sheet_; }
  void SetActiveSheet(Worksheet& sheet) { active_sheet_ = &sheet; }

  // Writes the workbook to the file and takes the file's name; it is saved then
  // (excel/workbook_file.h).
  void SaveAs(const std::string& path);

  std::vector<MacroModule>& Modules() { return modules_; }
  const std::vector<MacroModule>& Modules() const { return modules_; }
  // Imports the module file as the spreadsheet does: a new module named "Module<n>" with the
  // lowest n no module has, holding the file's text. Only a regular file is read, not through a
  // link; raises for a file that cannot be read, one over kMaxModuleText or a workbook that holds
  // kMaxModules modules already.
  MacroModule& ImportModuleFile(const std::string& path, bool from_addin);
  // Removes the modules the add-in imported, keeping every other.
  void RemoveAddInModules();

  // Detaches the workbook from the application and every sheet from the workbook.
  void Close();

private:
  std::string UnusedSheetName() const;
  std::string UnusedModuleName() const;

  Application* app_;
  std::string name_;
  std::string path_;
  std::string on_save_;
  std::vector<ole::Ref<Worksheet>> sheets_;
  Worksheet* active_sheet_ = nullptr;
  std::vector<MacroModule> modules_;
  bool saved_ = true;
  std::optional<FileVersion> file_read_;
};

// The Worksheets collection of a workbook.
class Worksheets : public ExcelObject {
public:
  explicit Worksheets(Workbook& book);

  Application* App() const override { return book_->App(); }

private:
  ole::DispatchPtr Add(const ole::Variant& before, const ole::Variant& after);
  ole::DispatchPtr Item(const ole::Variant& index);

  ole::Ref<Workbook> book_;
};

}  // namespace excel
