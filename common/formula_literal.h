// Quoted texts inside worksheet formulas: a double quote opens and closes one, and a quote inside
// it is written twice ("say ""hi""").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The offset just after the quoted text that opens at `quote`, or the text's size when it is
// never closed.
std::size_t SkipFormulaLiteral(std::string_view text, std::size_t quote);

// True when the whole text is one quoted text.
bool IsFormulaLiteral(std::string_view text);

// The quoted text that stands for `value`.
std::string QuoteFormulaLiteral(std::string_view value);

// The value of a text for which IsFormulaLiteral holds.
std::string UnquoteFormulaLiteral(std::string_view literal);
