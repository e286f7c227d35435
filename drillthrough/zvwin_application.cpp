/*
 * Drives the desktop client over automation, each object a call answers being wrapped by ClientOf
 * as the client for the next call. OpenAndFilterReport is the full path: from the application to
 * its reports, the opened report, that report's dimension line and its dimensions, which are moved
 * to the categories asked for. Only then is the report shown and the application activated. An
 * error the application raises for a dimension's name or a category is passed over, so a filter
 * may be applied in part.
 */
#include "drillthrough/zvwin_application.h"

#include <vector>

#include "drillthrough/dt_module.h"
#include "ole/ole_exception.h"

namespace {

constexpr const char* kDesktopClientProgId = "Zorvane.Application";
constexpr const char* kMeasuresDimension = "MEASURES";

// A client of the object an automation call answered; null when it answered none.
template <class Client>
std::unique_ptr<Client> ClientOf(const ole::Variant& answer) {
  if (answer.Vt() != ole::VT_DISPATCH || !answer.AsDispatch()) return nullptr;
  return std::make_unique<Client>(answer.AsDispatch(), true);
}

// Drops empty parts, so "a,,b" split at the comma gives "a" and "b", and an empty text gives none.
// ApplyFilter needs this: it calls back() on each category, which must have a character.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(separator, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// The dimension, or null when the application raised an error for the name.
std::unique_ptr<CZVWinApplication::CZVWinDimension> FindDimension(
    CZVWinApplication::CZVWinDimensionLine& line, const std::string& name) {
  try {
    return line.Item(name);
  } catch (const ole::DispatchException&) {
    return nullptr;
  }
}

// Moves the dimension to the category; the application's own errors are ignored.
void ChangeDimension(CZVWinApplication::CZVWinDimension& dimension, const std::string& category) {
  // Stands outside the try, so an error raised here reaches the caller; only one from Change is
  // dropped.
  dimension.ChangeToTop();
  try {
    dimension.Change(category);
  } catch (const ole::DispatchException&) {
  }
}

// The line "Regions TAB Europe TAB Norway." looks up Regions once, then runs ChangeDimension with
// "Europe" and again with "Norway".
void ApplyFilter(CZVWinApplication::CZVWinDimensionLine* line, const std::string& filter) {
  if (!line || filter.empty()) return;
  for (const std::string& text : Split(filter, '\n')) {
    const std::vector<std::string> fields = Split(text, '\t');
    if (fields.empty()) continue;  // a line of TABs only
    const auto dimension = FindDimension(*line, fields.front());
    // An unknown dimension costs only its own line; the lines after it still apply.
    if (!dimension) continue;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const std::string& category = fields[i];
      // Takes off one point at most: "U.S.." becomes "U.S.", and a lone "." becomes an empty
      // category that is still passed to Change.
      ChangeDimension(*dimension,
                      category.back() == '.' ? category.substr(0, category.size() - 1) : category);
    }
  }
}

// A measure is a category of the MEASURES dimension. Its text goes through unchanged, with no
// point taken off.
void ApplyMeasure(CZVWinApplication::CZVWinDimensionLine* line, const std::string& measure) {
  if (measure.empty() || !line) return;
  if (const auto dimension = FindDimension(*line, kMeasuresDimension))
    ChangeDimension(*dimension, measure);
}

}  // namespace

CZVWinApplication::CZVWinApplication(ole::DispatchPtr dispatch, bool auto_release)
    : CDispatchClient(std::move(dispatch), auto_release) {}

// The copy is built with auto_release true, whatever the source was given.
CZVWinApplication::CZVWinApplication(const CZVWinApplication& other)
    : CDispatchClient(ole::DispatchPtr(other.driver_.GetDispatch()), true),
      reports_(other.reports_),
      activate_(other.activate_) {}

CZVWinApplication& CZVWinApplication::operator=(const CZVWinApplication& other) {
  if (this != &other) {
    // The IDs are replaced together with the object, since they were looked up on it.
    driver_.AttachDispatch(ole::DispatchPtr(other.driver_.GetDispatch()));
    reports_ = other.reports_;
    activate_ = other.activate_;
  }
  return *this;
}

CZVWinApplication::~CZVWinApplication() = default;

int CZVWinApplication::CreateDispatch() {
  win::ModuleStateSwitch module(kDTModule);
  return CreateFromProgId(kDesktopClientProgId);
}

void CZVWinApplication::Activate() {
  win::ModuleStateSwitch module(kDTModule);
  if (HasDispatch()) CallMethod(activate_, "Activate", ole::VT_EMPTY);
}

std::unique_ptr<CZVWinApplication::CZVWinReports> CZVWinApplication::GetReports() {
  win::ModuleStateSwitch module(kDTModule);
  if (!HasDispatch()) return nullptr;
  return ClientOf<CZVWinReports>(CallMethod(reports_, "Reports", ole::VT_VARIANT));
}

bool CZVWinApplication::OpenAndFilterReport(const std::string& report, const std::string& filter,
                                            const std::string& measure) {
  win::ModuleStateSwitch module(kDTModule);
  if (!HasDispatch() || report.empty()) return false;
  const auto reports = GetReports();
  if (!reports) return false;
  std::unique_ptr<CZVWinReport> opened;
  // Only the application's own error becomes false; other exceptions leave the method.
  try {
    opened = reports->Open(report);
  } catch (const ole::DispatchException&) {
    return false;
  }
  if (!opened) return false;
  // May be null. Both helpers accept that, and the report is then shown unfiltered.
  const auto line = opened->DimensionLine();
  ApplyFilter(line.get(), filter);
  // Runs after the filter, so the measure has the last word if a filter line also names MEASURES.
  ApplyMeasure(line.get(), measure);
  opened->Visible(1);
  Activate();
  return true;
}

std::unique_ptr<CZVWinApplication::CZVWinReport> CZVWinApplication::CZVWinReports::Open(
    const std::string& file) {
  return ClientOf<CZVWinReport>(CallMethod(open_, "Open", ole::VT_VARIANT, {ole::Variant(file)}));
}

bool CZVWinApplication::CZVWinReport::Visible(std::int16_t flag) {
  return CallMethod(visible_, "Visible", ole::VT_BOOL, {ole::Variant(flag)}).AsBool();
}

std::unique_ptr<CZVWinApplication::CZVWinDimensionLine>
CZVWinApplication::CZVWinReport::DimensionLine() {
  return ClientOf<CZVWinDimensionLine>(
      CallMethod(dimension_line_, "DimensionLine", ole::VT_VARIANT));
}

std::unique_ptr<CZVWinApplication::CZVWinDimension> CZVWinApplication::CZVWinDimensionLine::Item(
    const std::string& name) {
  return ClientOf<CZVWinDimension>(
      CallMethod(item_, "Item", ole::VT_VARIANT, {ole::Variant(name)}));
}

void CZVWinApplication::CZVWinDimension::ChangeToTop() {
  CallMethod(change_to_top_, "ChangeToTop", ole::VT_EMPTY);
}

void CZVWinApplication::CZVWinDimension::Change(const std::string& category) {
  CallMethod(change_, "Change", ole::VT_EMPTY, {ole::Variant(category)});
}
