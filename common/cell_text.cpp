/*
 * Translates cells to and from the cached argument of their formula, and statuses to and from the
 * words shown. A leading ! marks a status; base-129 digits start at byte 48, so no number begins
 * with it. EncodeCellResult and DecodeCellResult must change together, because decoding checks its
 * answer by encoding it again.
 */
#include "common/cell_text.h"

#include <algorithm>
#include <cmath>

#include "common/base129.h"
#include "common/gfns_module.h"
#include "win/string_table.h"

namespace {

struct StatusWord {
  std::uint32_t string_id;
  std::uint8_t status;
};

// In the order of the string table.
constexpr StatusWord kStatusWords[] = {
    {IDS_GFNS_NA, CELL_NOT_AVAILABLE},       {IDS_GFNS_DIV_ZERO, CELL_DIV_BY_ZERO},
    {IDS_GFNS_OVERFLOW, CELL_OVERFLOW},      {IDS_GFNS_NOT_AUTHORIZED, CELL_NOT_AUTHORIZED},
    {IDS_GFNS_ERROR, CELL_ERROR},            {IDS_GFNS_ZERO, CELL_NO_VALUE},
};

std::string StatusText(std::int32_t status) { return "!" + std::to_string(status); }

}  // namespace

bool EncodeCellValue(double value, std::string& out) {
  out = DoubleToBase129(value);
  return true;
}

bool EncodeCellResult(const CResult& result, std::string& out) {
  out = result.status == CELL_VALUE ? DoubleToBase129(result.value) : StatusText(result.status);
  return true;
}

bool DecodeCellResult(const std::string& text, CResult& out) {
  CResult decoded;
  if (text.starts_with('!')) {
    const std::string digits = text.substr(1);
    // Three digits hold every status; more could only overflow.
    if (digits.empty() || digits.size() > 3 ||
        !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const int status = std::stoi(digits);
    // The status field is one byte: 258 would be stored as 2.
    if (status > 255) return false;
    decoded.status = static_cast<std::uint8_t>(status);
  } else {
    decoded.status = CELL_VALUE;
    decoded.value = Base129ToDouble(text);
    // The server writes only numbers a cell shows; NaN or an infinity was typed or changed.
    if (!std::isfinite(decoded.value)) return false;
  }
  // Writing the result back rejects spellings the encoder does not produce: !02 comes back as !2,
  // and !1 as the text of 0.0, which is empty. An empty input passes and means the value 0.0.
  std::string written;
  EncodeCellResult(decoded, written);
  if (written != text) return false;
  out = decoded;
  return true;
}

bool EncodeLabel(const std::string& label, std::string& out) {
  out = label;
  return true;
}

std::string ZVError(std::int32_t status) {
  if (status == CELL_NO_VALUE || status == CELL_VALUE) return {};
  // Starts from the error word, so a status absent from the table, such as 200, still shows
  // something.
  std::uint32_t id = IDS_GFNS_ERROR;
  for (const StatusWord& word : kStatusWords)
    if (word.status != CELL_NO_VALUE && word.status == status) id = word.string_id;
  win::ModuleStateSwitch module(kGFnsModule);
  return win::LoadString(id);
}

bool EncodeZVError(const std::string& text, std::string& out) {
  win::ModuleStateSwitch module(kGFnsModule);
  // CELL_NO_VALUE takes part here although ZVError skips it: its word gives !0, while status 0
  // itself shows an empty text.
  for (const StatusWord& word : kStatusWords) {
    if (text == win::LoadString(word.string_id)) {
      out = StatusText(word.status);
      return true;
    }
  }
  return false;
}
