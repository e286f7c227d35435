// Find and Replace of a range. Settings left out default to formulas, part of the content, by
// rows, next, without regard to case; nothing is remembered between calls.
#include <algorithm>
#include <tuple>

#include "excel/arguments.h"
#include "excel/excel_error.h"
#include "excel/dispids.h"
#include "excel/range.h"
#include "win/ascii_case.h"

namespace excel {

using namespace ole;

namespace {

// What one Find or Replace looks for and how. Both build it in member order with braces, so a new
// or moved field must be matched in each of them.
struct Search {
  std::string what;
  bool in_formulas = true;
  bool whole = false;
  bool match_case = false;
};

// Applied to the content and the sought text alike, so that ignoring case is an equal comparison
// of two folded strings.
std::string Folded(std::string text, bool match_case) {
  if (!match_case) {
    text = win::FoldName(text);
  }
  return text;
}

// What a search reads of a cell: its formula, or the text it shows.
std::string Searched(const Cell& cell, bool in_formulas) {
  // A cell without a formula is read by its shown text even when formulas are asked for, so
  // constants are found in either mode.
  return in_formulas && !cell.formula.empty() ? cell.formula.str() : ShownText(cell.value);
}

// In part mode an empty search text matches any content, since find answers 0 for it; in whole
// mode it matches only empty content.
bool Matches(const std::string& content, const Search& search) {
  const std::string text = Folded(content, search.match_case);
  const std::string what = Folded(search.what, search.match_case);
  return search.whole ? text == what : text.find(what) != std::string::npos;
}

// Every occurrence replaced; nothing when there is none.
std::optional<std::string> Replaced(const std::string& content, const Search& search,
                                    const std::string& replacement) {
  if (!Matches(content, search)) return std::nullopt;
  // A whole match covers the entire content, so the replacement alone is the new content.
  if (search.whole) return replacement;
  // Positions are found in the folded text but cut from the original, which keeps the case of what
  // is not replaced. This relies on folding leaving every byte at its place.
  const std::string text = Folded(content, search.match_case);
  const std::string what = Folded(search.what, search.match_case);
  // An empty text would be found at `from` again and again without moving it on, and the loop
  // below would never end.
  if (what.empty()) return std::nullopt;
  std::string result;
  std::size_t from = 0;
  // With case ignored, replacing "x" by "yy" in "aXbx" finds 1, giving "ayy", then 3, giving
  // "ayybyy"; the rest from 4 is empty. The search goes on behind the match in the old text, so a
  // replacement holding the sought text is not replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, from)) {
    result += content.substr(from, at - from) + replacement;
    from = at + what.size();
  }
  return result + content.substr(from);
}

}  // namespace

void Range::AddSearchMembers() {
  using V = const Variant&;
  // The trailing pack takes whatever arguments a version has beyond the seven used, so one handler
  // serves both the 12 and the 8 parameter form.
  const auto find = OnSelf<Range>([](Range& self, V what, V after, V look_in, V look_at, V order,
                                     V direction, V match_case, const auto&...) {
    return self.Find(what, after, look_in, look_at, order, direction, match_case);
  });
  // The unnamed argument is the order, which cannot change the outcome, as every match is
  // replaced.
  const auto replace = [](Range& self, V what, V replacement, V look_at, V, V match_case,
                          const auto&...) {
    return self.Replace(what, replacement, look_at, match_case);
  };
  if (GetVersion() == Version::kExcel97) {
    ObjectMethod("Find", dispid::kFind,
                 Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT,
                        VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
                 find);
    Optional(dispid::kFind, 12);
    Method("Replace", dispid::kReplace, Returns<VT_BOOL>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT,
                  VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
           OnSelf<Range>(replace));
    Optional(dispid::kReplace, 10);
    return;
  }
  ObjectMethod("Find", dispid::kFind,
               Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT,
                      VT_VARIANT, VT_VARIANT>,
               find);
  Optional(dispid::kFind, 8);
  // Fixes the count at six arguments for the versions other than Excel 97; the Excel 95 form wraps
  // its bool in a VARIANT to fit the declared return type.
  const auto six = [replace](Range& self, V what, V with, V look_at, V order, V match_case,
                             V byte) {
    return replace(self, what, with, look_at, order, match_case, byte);
  };
  if (GetVersion() == Version::kExcel95) {
    Method("Replace", dispid::kReplace, Returns<VT_VARIANT>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
           OnSelf<Range>([six](Range& self, V a, V b, V c, V d, V e, V f) {
             return Variant::Bool(six(self, a, b, c, d, e, f));
           }));
  } else {
    Method("Replace", dispid::kReplace, Returns<VT_BOOL>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
           OnSelf<Range>(six));
  }
  Optional(dispid::kReplace, 6);
}

DispatchPtr Range::Find(const Variant& what, const Variant& after, const Variant& look_in,
                        const Variant& look_at, const Variant& order, const Variant& direction,
                        const Variant& match_case) {
  // A look_in other than xlFormulas searches shown text, and a look_at other than xlWhole searches
  // parts.
  const Search search{RequiredText(what), NumberArg(look_in, xlFormulas) == xlFormulas,
                      NumberArg(look_at, xlPart) == xlWhole, FlagArg(match_case, false)};
  const bool by_rows = NumberArg(order, xlByRows) == xlByRows;
  // Tuples compare their first member first: by rows B1 (1, 2) comes before A2 (2, 1), by columns
  // A2 comes before B1.
  const auto key = [by_rows](CellPos pos) {
    return by_rows ? std::tuple(pos.row, pos.column) : std::tuple(pos.column, pos.row);
  };
  // All matches are gathered before one is chosen: areas may come in any order, and wrapping round
  // needs the first and the last match.
  std::vector<CellPos> found;
  for (const Rect& area : areas_) {
    sheet_->Cells().ForEach(area, [&](CellPos pos, const Cell& cell) {
      if (cell.HasContent() && Matches(Searched(cell, search.in_formulas), search)) {
        found.push_back(pos);
      }
    });
  }
  // Must precede the choice below, which takes front() or back() when it wraps.
  if (found.empty()) return DispatchPtr();
  std::stable_sort(found.begin(), found.end(),
                   [&](CellPos a, CellPos b) { return key(a) < key(b); });

  // The start cell itself is passed over: without After, matches in A1 and A3 of A1:A5 give A3
  // going forward, and A1 is the answer only if nothing else matches.
  CellPos start = TopLeft();
  if (!after.IsMissing()) {
    const auto* cell = dynamic_cast<const Range*>(after.AsDispatch().Get());
    // After need only be on the same sheet; it may lie outside the searched range, since only its
    // position is compared.
    if (!cell || cell->sheet_.Get() != sheet_.Get()) Raise("After must be a cell of the sheet.");
    start = cell->TopLeft();
  }
  CellPos hit;
  if (NumberArg(direction, xlNext) == xlNext) {
    // With matches in rows 2, 5 and 9 of a column, starting at 5 gives 9, and starting at 9 wraps
    // to 2. The strict comparison also steps over a cell listed twice by overlapping areas.
    const auto it = std::find_if(found.begin(), found.end(),
                                 [&](CellPos pos) { return key(pos) > key(start); });
    hit = it == found.end() ? found.front() : *it;
  } else {
    // The mirror image, walking from the end: from row 5 it gives 2, and from row 2 it wraps to 9.
    const auto it = std::find_if(found.rbegin(), found.rend(),
                                 [&](CellPos pos) { return key(pos) < key(start); });
    hit = it == found.rend() ? found.back() : *it;
  }
  return DispatchPtr(MakeRange(*sheet_, {Rect{hit, hit}}));
}

bool Range::Replace(const Variant& what, const Variant& replacement, const Variant& look_at,
                    const Variant& match_case) {
  // Formulas are always searched, so a match in a formula edits the formula and not the result it
  // shows.
  const Search search{RequiredText(what), true, NumberArg(look_at, xlPart) == xlWhole,
                      FlagArg(match_case, false)};
  const std::string with = RequiredText(replacement);
  sheet_->CheckWritable();
  // Changes are collected first and entered after the walk, so no cell is altered while ForEach
  // runs and each new text comes from the content before the call. A cell in two overlapping areas
  // is entered twice with the same text, not replaced twice.
  std::vector<std::pair<CellPos, std::string>> changes;
  for (const Rect& area : areas_) {
    sheet_->Cells().ForEach(area, [&](CellPos pos, const Cell& cell) {
      if (!cell.HasContent()) return;
      if (auto changed = Replaced(Searched(cell, true), search, with)) {
        changes.emplace_back(pos, std::move(*changed));
      }
    });
  }
  for (const auto& [pos, content] : changes) sheet_->Enter(pos, Variant(content));
  // True means something matched, even if the replacement left the text as it was.
  return !changes.empty();
}

}  // namespace excel
