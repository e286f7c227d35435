// The server's settings store: the user's preferences under HKEY_CURRENT_USER, loaded once when
// the server starts, handed to every dialog, writer and workbook cube as their CSettings, and
// written back when the server ends if a setter changed one. It also finds the installation's
// documentation through the rendition key that start-up gives it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/settings.h"
#include "server/automation/registry_section.h"
#include "server/automation/server_module.h"
#include "win/module_state.h"

class CServerSettings : public CSettings {
public:
  CServerSettings();
  ~CServerSettings() override;
  CServerSettings(const CServerSettings&) = delete;
  CServerSettings& operator=(const CServerSettings&) = delete;

  // "unregister": removes the preferences' keys, and nothing else of the product key.
  void DeleteUserPreferences();
  // Writes the preferences a setter changed, once; false when one of them could not be written
  // (the registry has said why). The destructor writes what is still unsaved.
  bool SaveChanges();

  void SetRenditionKey(std::string key) { rendition_key_ = std::move(key); }
  const std::string& GetRenditionKey() const { return rendition_key_; }

  // Documentation, found under HKEY_LOCAL_MACHINE through the rendition key. A path found is
  // kept; one not found is looked for again at the next call.
  std::string GetHelpFilePath() override;
  std::string GetOnlineBooksPath() override;
  std::string GetQuickTourPath() override;
  std::string GetOnTheWebPath() override;
  std::string GetDocumentationFolder();

  // The menus of the installation's web-support links (six, in the order of `kWebLinks`) and of
  // its books (one), read on the first request: the menu's title and the items' titles, empty
  // for an item not found.
  void GetWebSupportMenu(std::string& title, std::vector<std::string>& items);
  void GetBooksMenu(std::string& title, std::vector<std::string>& items);
  // The link's URL, and the first book's file name; empty unless its menu was read and has a
  // title, and the item has one. Neither reads the menu.
  std::string GetWebLinkURL(std::size_t index) const { return web_support_.Target(index); }
  std::string GetFirstBookFile() const { return books_.Target(0); }
  static constexpr std::size_t kWebLinks = 6;

  bool GetAutoLoad() override { return Get(&CServerSettings::auto_load_); }
  bool GetAutoUpdateCategories() override { return Get(&CServerSettings::auto_update_categories_); }
  bool GetWarnBeforeBreakingSubsets() override { return Get(&CServerSettings::warn_subsets_); }
  int32_t GetMaxUndos() override { return Get(&CServerSettings::max_undos_); }
  bool GetFormatBorders() override { return Get(&CServerSettings::format_borders_); }
  bool GetIndentCategories() override { return Get(&CServerSettings::indent_categories_); }
  bool GetFormatMeasures() override { return Get(&CServerSettings::format_measures_); }
  bool GetAutoSheetNaming() override { return Get(&CServerSettings::auto_sheet_naming_); }
  bool GetGenerateQueries() override { return Get(&CServerSettings::generate_queries_); }
  bool GetBoldDrillCues() override { return Get(&CServerSettings::bold_drill_cues_); }
  bool GetShowFilterOnSheet() override { return Get(&CServerSettings::show_filter_on_sheet_); }
  bool GetShowFilterBar() override { return Get(&CServerSettings::show_filter_bar_); }
  bool GetAlertBeforeOverwrite() override { return Get(&CServerSettings::alert_overwrite_); }
  int32_t GetColumnWidth() override { return Get(&CServerSettings::column_width_); }
  bool GetSuppressDivideByZero() override { return Get(&CServerSettings::suppress_div_zero_); }
  bool GetSuppressMissingValues() override { return Get(&CServerSettings::suppress_missing_); }
  bool GetSuppressOverflowValues() override { return Get(&CServerSettings::suppress_overflow_); }
  bool GetSuppressZeros() override { return Get(&CServerSettings::suppress_zeros_); }
  bool GetHighestIsOne() override { return Get(&CServerSettings::highest_is_one_); }
  bool GetAutoReRank() override { return Get(&CServerSettings::auto_rerank_); }
  int32_t GetSortOrdinalsOrder() override { return Get(&CServerSettings::sort_ordinals_order_); }
  bool GetShowAllOrdinals() override { return Get(&CServerSettings::show_all_ordinals_); }
  int32_t GetOrdinalsToShow() override { return Get(&CServerSettings::ordinals_to_show_); }

  void SetAutoLoad(bool v) override { Set(&CServerSettings::auto_load_, v); }
  void SetAutoUpdateCategories(bool v) override {
    Set(&CServerSettings::auto_update_categories_, v);
  }
  void SetWarnBeforeBreakingSubsets(bool v) override { Set(&CServerSettings::warn_subsets_, v); }
  void SetMaxUndos(int32_t v) override { Set(&CServerSettings::max_undos_, v); }
  void SetFormatBorders(bool v) override { Set(&CServerSettings::format_borders_, v); }
  void SetIndentCategories(bool v) override { Set(&CServerSettings::indent_categories_, v); }
  void SetFormatMeasures(bool v) override { Set(&CServerSettings::format_measures_, v); }
  void SetAutoSheetNaming(bool v) override { Set(&CServerSettings::auto_sheet_naming_, v); }
  void SetGenerateQueries(bool v) override { Set(&CServerSettings::generate_queries_, v); }
  void SetBoldDrillCues(bool v) override { Set(&CServerSettings::bold_drill_cues_, v); }
  void SetShowFilterOnSheet(bool v) override { Set(&CServerSettings::show_filter_on_sheet_, v); }
  void SetShowFilterBar(bool v) override { Set(&CServerSettings::show_filter_bar_, v); }
  void SetAlertBeforeOverwrite(bool v) override { Set(&CServerSettings::alert_overwrite_, v); }
  void SetSuppressDivideByZero(bool v) override { Set(&CServerSettings::suppress_div_zero_, v); }
  void SetSuppressMissingValues(bool v) override { Set(&CServerSettings::suppress_missing_, v); }
  void SetSuppressOverflowValues(bool v) override { Set(&CServerSettings::suppress_overflow_, v); }
  void SetSuppressZeros(bool v) override { Set(&CServerSettings::suppress_zeros_, v); }
  void SetHighestIsOne(bool v) override { Set(&CServerSettings::highest_is_one_, v); }
  void SetAutoReRank(bool v) override { Set(&CServerSettings::auto_rerank_, v); }
  void SetSortOrdinalsOrder(int32_t v) override { Set(&CServerSettings::sort_ordinals_order_, v); }
  void SetShowAllOrdinals(bool v) override { Set(&CServerSettings::show_all_ordinals_, v); }
  void SetOrdinalsToShow(int32_t v) override { Set(&CServerSettings::ordinals_to_show_, v); }
  void SetColumnWidth(int32_t v) override { Set(&CServerSettings::column_width_, v); }

  // The drill-through settings are plain fields: their setters do not mark the store changed.
  bool GetUseNewReportLoc() override { return use_new_report_loc_; }
  bool GetDeleteLog() override { return delete_log_; }
  std::string GetNewReportLoc() override { return new_report_loc_; }
  void SetUseNewReportLoc(bool v) override { use_new_report_loc_ = v; }
  void SetDeleteLog(bool v) override { delete_log_ = v; }
  void SetNewReportLoc(const std::string& v) override { new_report_loc_ = v; }

  // One value of a section: its name and the field it keeps.
  using Field = std::variant<bool CServerSettings::*, std::int32_t CServerSettings::*,
                             std::string CServerSettings::*>;
  struct Value {
    SERVER_STRING_ID name;
    Field field;
    bool write_default = true;  // a missing value is written back with its default
  };
  struct Section {
    SERVER_STRING_ID name;
    std::span<const Value> load;  // in the order of reading
    std::span<const Value> save;  // in the order of writing
  };

private:
  template <class T>
  T Get(T CServerSettings::*field) {
    win::ModuleStateSwitch module(kServerModule);
    return this->*field;
  }
  template <class T>
  void Set(T CServerSettings::*field, T value) {
    win::ModuleStateSwitch module(kServerModule);
    this->*field = value;
    changed_ = true;
  }

  static std::span<const Section> Sections();
  void Load();
  bool Save();
  void LoadSection(const Section& section);
  bool SaveSection(const Section& section);
  // A menu of links from the installation's keys: its title and, index-aligned, the items'
  // titles and targets (URLs or file names).
  struct LinkMenu {
    bool loaded = false;
    std::string title;
    std::vector<std::string> titles, targets;
    std::string Target(std::size_t index) const;
  };
  // The text of the value in the key of HKEY_LOCAL_MACHINE, or nothing. Keys are opened for
  // reading: a user without administrator rights may not open them for more.
  static bool ReadMachineText(const std::string& key, const std::string& value, std::string& text);
  // The text of `value` in the key `key` (a format with the rendition key), or nothing.
  bool ReadDocumentationValue(SERVER_STRING_ID key, SERVER_STRING_ID value, std::string& text);
  // "SOFTWARE\<rendition key>\<name>".
  std::string ProductKey(SERVER_STRING_ID name) const;
  void LoadWebSupportMenu();
  void LoadBooksMenu();
  // The folder of `value` followed by `file`, kept in `cache` once found.
  std::string DocumentationPath(std::string& cache, SERVER_STRING_ID key, SERVER_STRING_ID value,
                                std::string_view file);

  std::unique_ptr<CRegistrySection> section_;

  bool auto_load_ = true;
  bool auto_update_categories_ = false;
  bool warn_subsets_ = true;
  std::int32_t max_undos_ = 1;
  bool format_borders_ = true;
  bool indent_categories_ = false;
  bool format_measures_ = false;
  bool auto_sheet_naming_ = true;
  bool generate_queries_ = false;
  bool bold_drill_cues_ = true;
  bool show_filter_on_sheet_ = false;
  bool show_filter_bar_ = false;
  bool alert_overwrite_ = true;

  bool suppress_div_zero_ = true;
  bool suppress_missing_ = true;
  bool suppress_overflow_ = true;
  bool suppress_zeros_ = true;

  std::string rendition_key_;
  std::string help_file_path_, online_books_path_, quick_tour_path_, on_the_web_path_,
      documentation_folder_;
  LinkMenu web_support_, books_;

  bool changed_ = false;

  bool highest_is_one_ = true;
  bool auto_rerank_ = true;
  std::int32_t sort_ordinals_order_ = 1;
  bool show_all_ordinals_ = true;
  std::int32_t ordinals_to_show_ = 10;

  bool use_new_report_loc_ = false;
  bool delete_log_ = true;
  std::string new_report_loc_;

  std::int32_t column_width_ = -1;
};
