// The user's preferences as plain fields, starting at the defaults a fresh installation has, so a
// test sets exactly the preferences it is about.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/settings.h"

// Stands in for stored preferences with nothing but public fields: each getter returns its field
// and each setter overwrites it. A test and the code under it therefore share one copy of the
// state. The test may assign a field before the code reads it, or read a field afterwards to see
// what the code saved. The defaults are member initializers, so a new object starts from them
// again whatever an earlier one was set to.
class TestSettings : public CSettings {
public:
  // These four start empty and have getters but no setters, so a test that needs a path assigns
  // the field itself.
  std::string help_file_path, online_books_path, quick_tour_path, on_the_web_path;

  bool auto_load = true;
  bool auto_update_categories = false;
  bool warn_before_breaking_subsets = true;
  // Kept exactly as given: zero or a negative count is returned unchanged, so any limiting has to
  // happen in the code that reads it.
  int32_t max_undos = 1;
  bool format_borders = true;
  bool indent_categories = false;
  bool format_measures = false;
  bool auto_sheet_naming = true;
  bool generate_queries = false;
  bool bold_drill_cues = true;
  bool show_filter_on_sheet = false;
  bool show_filter_bar = false;
  bool alert_before_overwrite = true;
  // Starts at -1, unlike the other numeric preferences, which start positive. A test that saves a
  // width and wants the starting state back has to set -1, not 0.
  int32_t column_width = -1;

  // The four suppression switches are independent and all start on. A test about one of them has
  // to turn the others off itself if they would affect the same cells.
  bool suppress_divide_by_zero = true;
  bool suppress_missing_values = true;
  bool suppress_overflow_values = true;
  bool suppress_zeros = true;

  bool highest_is_one = true;
  bool auto_rerank = true;
  // An integer code rather than a switch, and no setter here narrows it to a known set of orders.
  int32_t sort_ordinals_order = 1;
  // This switch and the count below do not influence each other. With the defaults the getters
  // return true and 10, and after SetOrdinalsToShow(3) they return true and 3, so a test that
  // wants the switch off must clear it as well.
  bool show_all_ordinals = true;
  int32_t ordinals_to_show = 10;

  // The switch and the path below are stored separately: setting new_report_loc does not turn the
  // switch on, and turning it on leaves the path empty until one is given.
  bool use_new_report_loc = false;
  bool delete_log = true;
  std::string new_report_loc;

  // The text is returned by value, so a caller keeps what it got even if the test changes the
  // field later.
  std::string GetHelpFilePath() override { return help_file_path; }
  std::string GetOnlineBooksPath() override { return online_books_path; }
  std::string GetQuickTourPath() override { return quick_tour_path; }
  std::string GetOnTheWebPath() override { return on_the_web_path; }

  // The getters read the field at the moment of the call. A change made in the middle of a test
  // shows at the next call, but not in a value the caller has already copied.
  bool GetAutoLoad() override { return auto_load; }
  bool GetAutoUpdateCategories() override { return auto_update_categories; }
  bool GetWarnBeforeBreakingSubsets() override { return warn_before_breaking_subsets; }
  int32_t GetMaxUndos() override { return max_undos; }
  bool GetFormatBorders() override { return format_borders; }
  bool GetIndentCategories() override { return indent_categories; }
  bool GetFormatMeasures() override { return format_measures; }
  bool GetAutoSheetNaming() override { return auto_sheet_naming; }
  bool GetGenerateQueries() override { return generate_queries; }
  bool GetBoldDrillCues() override { return bold_drill_cues; }
  bool GetShowFilterOnSheet() override { return show_filter_on_sheet; }
  bool GetShowFilterBar() override { return show_filter_bar; }
  bool GetAlertBeforeOverwrite() override { return alert_before_overwrite; }
  int32_t GetColumnWidth() override { return column_width; }
  bool GetSuppressDivideByZero() override { return suppress_divide_by_zero; }
  bool GetSuppressMissingValues() override { return suppress_missing_values; }
  bool GetSuppressOverflowValues() override { return suppress_overflow_values; }
  bool GetSuppressZeros() override { return suppress_zeros; }
  bool GetHighestIsOne() override { return highest_is_one; }
  bool GetAutoReRank() override { return auto_rerank; }
  int32_t GetSortOrdinalsOrder() override { return sort_ordinals_order; }
  bool GetShowAllOrdinals() override { return show_all_ordinals; }
  int32_t GetOrdinalsToShow() override { return ordinals_to_show; }

  // The setters only assign: they check no range, adjust no related preference and notify nobody.
  // What a test reads back is exactly what the code passed in.
  void SetAutoLoad(bool value) override { auto_load = value; }
  void SetAutoUpdateCategories(bool value) override { auto_update_categories = value; }
  void SetWarnBeforeBreakingSubsets(bool value) override { warn_before_breaking_subsets = value; }
  void SetMaxUndos(int32_t value) override { max_undos = value; }
  void SetFormatBorders(bool value) override { format_borders = value; }
  void SetIndentCategories(bool value) override { indent_categories = value; }
  void SetFormatMeasures(bool value) override { format_measures = value; }
  void SetAutoSheetNaming(bool value) override { auto_sheet_naming = value; }
  void SetGenerateQueries(bool value) override { generate_queries = value; }
  void SetBoldDrillCues(bool value) override { bold_drill_cues = value; }
  void SetShowFilterOnSheet(bool value) override { show_filter_on_sheet = value; }
  void SetShowFilterBar(bool value) override { show_filter_bar = value; }
  void SetAlertBeforeOverwrite(bool value) override { alert_before_overwrite = value; }
  void SetSuppressDivideByZero(bool value) override { suppress_divide_by_zero = value; }
  void SetSuppressMissingValues(bool value) override { suppress_missing_values = value; }
  void SetSuppressOverflowValues(bool value) override { suppress_overflow_values = value; }
  void SetSuppressZeros(bool value) override { suppress_zeros = value; }
  void SetHighestIsOne(bool value) override { highest_is_one = value; }
  void SetAutoReRank(bool value) override { auto_rerank = value; }
  void SetSortOrdinalsOrder(int32_t value) override { sort_ordinals_order = value; }
  void SetShowAllOrdinals(bool value) override { show_all_ordinals = value; }
  void SetOrdinalsToShow(int32_t value) override { ordinals_to_show = value; }
  void SetColumnWidth(int32_t value) override { column_width = value; }

  bool GetUseNewReportLoc() override { return use_new_report_loc; }
  bool GetDeleteLog() override { return delete_log; }
  std::string GetNewReportLoc() override { return new_report_loc; }
  void SetUseNewReportLoc(bool value) override { use_new_report_loc = value; }
  void SetDeleteLog(bool value) override { delete_log = value; }
  // Copies the text into the field, so the caller's string need not outlive the call.
  void SetNewReportLoc(const std::string& value) override { new_report_loc = value; }
};
