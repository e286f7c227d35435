// Reads arbitrary bytes as a formula, the first byte choosing the list separator. A formula that
// reads must read back the same from its own plain form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "excel/formula.h"
#include "ole/number_text.h"

namespace {

// Writes the arguments with a comma whatever separator the input chose, which is why the second
// parse is given ",".
std::string PlainForm(const excel::ParsedFormula& formula) {
  std::string text = "=" + formula.name + "(";
  for (std::size_t i = 0; i < formula.args.size(); ++i) {
    const excel::FormulaArg& arg = formula.args[i];
    text += i ? ", " : "";
    switch (arg.kind) {
      case excel::FormulaArg::Kind::kWorkbook: text += "GetWB()"; break;
      // The text must read back to the very same double, as Same compares numbers exactly.
      case excel::FormulaArg::Kind::kNumber: text += ole::FormatDouble(arg.number); break;
      case excel::FormulaArg::Kind::kText:
        text += '"';
        // A quote inside a text is doubled: a"b is written as "a""b".
        for (const char c : arg.text) text += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += '"';
        break;
    }
  }
  return text + ")";
}

// Compares text and number for every kind of argument, so the parser must also fill the field a
// kind doesn't use alike in both reads.
bool Same(const excel::ParsedFormula& a, const excel::ParsedFormula& b) {
  if (a.name != b.name || a.args.size() != b.args.size()) return false;
  for (std::size_t i = 0; i < a.args.size(); ++i) {
    if (a.args[i].kind != b.args[i].kind || a.args[i].text != b.args[i].text ||
        a.args[i].number != b.args[i].number) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string separator(1, static_cast<char>(data[0]));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto formula = excel::ParseFormula(text, separator);
  // Refusing the input is a valid result; refusing the plain form of a formula that was read is
  // not.
  if (!formula) return 0;
  const auto again = excel::ParseFormula(PlainForm(*formula), ",");
  if (!again || !Same(*formula, *again)) std::abort();
  return 0;
}
