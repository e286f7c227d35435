// Arguments of the worksheet query formulas the system writes and reads back:
//   =ZVQuery(GetWB(), "cube", "context", "label key", "cached value", "currency")
//   =ZVQueryLabel(GetWB(), "cube", "dimension code", "category code", "cached label")
// Arguments are counted from 0 after the first "(" and separated by commas outside quoted texts
// and nested calls; blanks and tabs before an argument do not belong to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum ZVQ_ARGS : std::int16_t {
  ZVQ_WORKBOOK = 0,
  ZVQ_CUBE = 1,
  ZVQ_CONTEXT = 2,
  ZVQ_LABEL_KEY = 3,
  ZVQ_CACHED_VALUE = 4,
  ZVQ_CURRENCY = 5,
};

enum ZVQLABEL_ARGS : std::int16_t {
  ZVQLABEL_WORKBOOK = 0,
  ZVQLABEL_CUBE = 1,
  ZVQLABEL_DIMENSION = 2,
  ZVQLABEL_CATEGORY = 3,
  ZVQLABEL_CACHED_LABEL = 4,
};

// Splits the text in place: a zero byte goes over each separating comma and over the formula's
// closing parenthesis, and args[i] points at argument i. Answers the count, 0 (nothing changed)
// when the text has no "(".
std::int32_t FastParseZVQ(char* text, std::vector<char*>& args);

// At "(": its matching ")" (quoted texts and inner pairs skipped), or the end of the text when
// there is none. Anywhere else: p itself.
char* SkipEmbeddedFunctionCall(char* p);

// Every argument, in order; `out` holds exactly them. With `strip`, each goes through
// StripQuotes. The caller's text is not changed.
std::int32_t ParseZVQ(std::string_view text, std::vector<std::string>& out, bool strip);

// The argument at `position`; false, `out` unchanged, when the formula has fewer arguments.
bool ParseZVQ(std::string_view text, ZVQ_ARGS position, std::string& out, bool strip);
bool ParseZVQ(std::string_view text, ZVQLABEL_ARGS position, std::string& out, bool strip);

// The same on a buffer that is split in place (FastParseZVQ), by position number.
bool PZVQ(char* text, std::int16_t position, std::string& out, bool strip);

// Removes white space at both ends. A whole quoted text becomes its value (quotes written twice
// inside it become one); otherwise one quote is removed at the end and one at the start, each
// with the white space beside it.
void StripQuotes(std::string& text);

// Replaces the argument at `position` (and a blank or tab before it) by a blank and `text`;
// with `quote`, `text` is written as a quoted text, so that ParseZVQ with strip reads back
// exactly `text`. False, the formula unchanged, when there is no such argument.
bool ModifyZVQArg(std::string& formula, ZVQ_ARGS position, const std::string& text, bool quote);
bool ModifyZVQArg(std::string& formula, ZVQLABEL_ARGS position, const std::string& text,
                  bool quote);
bool MZVQA(std::string& formula, std::int16_t position, const std::string& text, bool quote);
