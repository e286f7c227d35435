/*
 * Tests one label against one search text in either of two ways, a plain scan or a wildcard walk,
 * picked by the flag given to the constructor. Both compare characters through Equal, so case is
 * treated alike, and both add to the caller's `work`, which lets a caller bound the cost over many
 * labels.
 */
#include "zvds/name_match.h"

#include <utility>

#include "win/code_page.h"

namespace zvds {

NameMatch::NameMatch(std::string text, bool wildcards, std::uint8_t rule)
    : text_(std::move(text)),
      wildcards_(wildcards),
      case_sensitive_((rule & kMatchCase) != 0),
      anchored_begin_((rule & kMatchBegins) != 0),
      anchored_end_((rule & kMatchEnds) != 0) {}

bool NameMatch::Equal(char a, char b) const {
  return case_sensitive_ ? a == b : win::LowerWindows1252(a) == win::LowerWindows1252(b);
}

bool NameMatch::Matches(std::string_view label, std::uint64_t& work) const {
  return wildcards_ ? PatternMatches(label, work) : PlainMatches(label, work);
}

bool NameMatch::PlainMatches(std::string_view label, std::uint64_t& work) const {
  const std::size_t n = label.size();
  const std::size_t m = text_.size();
  // Also keeps the unsigned n - m below from wrapping around.
  if (m > n || (anchored_begin_ && anchored_end_ && m != n)) return false;
  // The anchors narrow the start positions: with n = 5 and m = 2, no anchor tries 0 to 3, "begins"
  // only 0, "ends" only 3.
  const std::size_t first = anchored_end_ ? n - m : 0;
  const std::size_t last = anchored_begin_ ? 0 : n - m;
  for (std::size_t at = first; at <= last; ++at) {
    std::size_t i = 0;
    while (i < m && Equal(label[at + i], text_[i])) ++i;
    work += i + 1;
    if (i == m) return true;
  }
  return false;
}

// The pattern is matched against the whole label, with an implied '*' at each end that is not
// anchored. Backtracks only to the last '*', so the work is at most label times pattern length.
bool NameMatch::PatternMatches(std::string_view label, std::uint64_t& work) const {
  std::string pattern = text_;
  if (!anchored_begin_) pattern.insert(pattern.begin(), '*');
  if (!anchored_end_) pattern.push_back('*');
  const std::size_t n = label.size();
  const std::size_t m = pattern.size();
  std::size_t p = 0, s = 0;
  std::size_t star = std::string::npos, resume = 0;
  while (s < n) {
    ++work;
    if (p < m && pattern[p] == '*') {
      star = p++;
      resume = s;
    } else if (p < m && (pattern[p] == '?' || Equal(pattern[p], label[s]))) {
      ++p;
      ++s;
    } else if (star != std::string::npos) {
      // Lets the last '*' take one more character and tries the rest again: "*ab*" on "aab" fails
      // at the second 'a', resumes at 1 and matches.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < m && pattern[p] == '*') ++p;
  return p == m;
}

}  // namespace zvds
