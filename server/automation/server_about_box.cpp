/*
 * Supplies the About box with the server's own product description. CServerAboutBox hands its base
 * class a CServerProductInfo through CreateProductInfo; the texts and numbers that object returns
 * are fixed here, except the title, which is formatted from the string table. The build date is
 * kept as text and taken apart by ParseBuildDate on every request.
 */
#include "server/automation/server_about_box.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "server/automation/server_module.h"
#include "win/string_table.h"

namespace {

// The date the product was built, in the compiler's form.
constexpr const char* kBuildDate = "Jan 14 2000";
constexpr const char* kApplicationName = "Zorvane for Excel";

}  // namespace

void ParseBuildDate(const std::string& text, std::int32_t& year, std::int32_t& month,
                    std::int32_t& day) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  year = month = day = 0;
  // A shorter text leaves all three at zero, and the check keeps the fixed positions read below
  // inside the text.
  if (text.size() < 11) return;
  year = std::atoi(text.substr(text.size() - 4).c_str());
  // A month name that matches none of the twelve leaves month at 0.
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (text.compare(0, 3, kMonths[i]) == 0) month = static_cast<std::int32_t>(i) + 1;
  // The compiler pads a day below ten with a space: "Jan  4 2000" gives 0 * 10 + 4 = 4, "Jan 14
  // 2000" gives 1 * 10 + 4 = 14.
  const char tens = text[4], units = text[5];
  day = (tens == ' ' ? 0 : tens - '0') * 10 + (units - '0');
}

void CServerProductInfo::GetBuildDate(std::int32_t& year, std::int32_t& month, std::int32_t& day) {
  ParseBuildDate(kBuildDate, year, month, day);
}

void CServerProductInfo::GetVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release,
                                    std::int32_t& build) {
  major = 6;
  minor = 6;
  release = 0;
  build = 41;
}

std::string CServerProductInfo::GetProductName() { return "Valtrane Zorvane for Excel"; }

std::string CServerProductInfo::GetProductNameSuffix() { return {}; }

std::string CServerProductInfo::GetCopyrightNotice() {
  return "Copyright \xA9 1996-2000 Valtrane Corporation. All rights reserved.";
}

std::string CServerProductInfo::GetTrademarkNotice() {
  return "Zorvane is a trademark of Valtrane Corporation.";
}

std::string CServerProductInfo::GetVersionSuffix() { return {}; }

std::string CServerProductInfo::GetAboutTitle() {
  // The name takes the place of the %1 in the table's text.
  if (about_title_.empty()) about_title_ = win::FormatString1(IDS_ABOUT_TITLE, kApplicationName);
  return about_title_;
}

CServerAboutBox::CServerAboutBox(CSettings* settings, ui::CWnd* parent)
    : CAboutBox(settings, parent) {}

ui::BOOL CServerAboutBox::OnInitDialog() {
  CAboutBox::OnInitDialog();
  return ui::TRUE;
}

std::unique_ptr<CProductInfo> CServerAboutBox::CreateProductInfo() {
  return std::make_unique<CServerProductInfo>();
}
