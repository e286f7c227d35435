#include "common/zvq_args.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

const std::string kQuery = R"(=ZVQuery(GetWB(), "a", "b", "c", "d", "e"))";
const std::string kLabel = R"(=ZVQueryLabel(GetWB(), "Sales", "Regions", "EU", "Europe"))";

Args Split(const std::string& formula, bool strip = false) {
  Args args;
  ParseZVQ(formula, args, strip);
  return args;
}

TEST(ParseZVQ, SplitsFormulasAsTheWritersWriteThem) {
  EXPECT_EQ(Split(kQuery), (Args{"GetWB()", R"("a")", R"("b")", R"("c")", R"("d")", R"("e")"}));
  EXPECT_EQ(Split(kQuery, true), (Args{"GetWB()", "a", "b", "c", "d", "e"}));
  std::string cached;
  EXPECT_TRUE(ParseZVQ(kQuery, ZVQ_CACHED_VALUE, cached, true));
  EXPECT_EQ(cached, "d");
  EXPECT_TRUE(ParseZVQ(kLabel, ZVQLABEL_CACHED_LABEL, cached, false));
  EXPECT_EQ(cached, R"("Europe")");
}

TEST(ParseZVQ, ArgumentGrammar) {
  struct Case {
    const char* formula;
    Args args;
  };
  const Case cases[] = {
      // Commas and parentheses inside a quoted text, and commas inside a nested call.
      {R"(=F("x, (y), z", 2))", {R"("x, (y), z")", "2"}},
      {R"(=F(G(1, H(2, 3)), "b"))", {"G(1, H(2, 3))", R"("b")"}},
      // Quotes written twice inside a quoted text do not end it.
      {R"(=F("say ""a, b""", 2))", {R"("say ""a, b""")", "2"}},
      {R"-(=F(G(")", 1), 2))-", {R"-(G(")", 1))-", "2"}},
      // Blanks and tabs before an argument are skipped; blanks before a comma stay with it.
      {"=F(\t a ,b  )", {"a ", "b  "}},
      {"=F(a,b)", {"a", "b"}},
      {"=F()", {""}},
      {"=F(a, )", {"a", ""}},
      {"=F(a, b)  \t", {"a", "b"}},
      // Text that ends after "(" or after a separator keeps the arguments before.
      {"=F(", {}},
      {"=F(a,  ", {"a"}},
      // An unbalanced "(" or an unterminated quote runs to the end of the text.
      {"=F(a, G(b, c", {"a", "G(b, c"}},
      {"=F(a, G(b, c)", {"a", "G(b, c)"}},
      {R"-(=F(a, "b, c))-", {"a", R"-("b, c))-"}},
      // A formula cut short before its closing parenthesis keeps its last argument whole.
      {R"(=F(a, "b")", {"a", R"("b")"}},
      {"=F(a, G(b)", {"a", "G(b)"}},
      {"no call", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.formula), c.args) << c.formula;
}

TEST(ParseZVQ, LastArgumentKeepsItsBlankUntilStripped) {
  const std::string formula = R"(=ZVQuery(GetWB(), "a", "b", "c", "d", "e" ))";
  std::string arg;
  ASSERT_TRUE(ParseZVQ(formula, ZVQ_CURRENCY, arg, false));
  EXPECT_EQ(arg, R"("e" )");
  ASSERT_TRUE(ParseZVQ(formula, ZVQ_CURRENCY, arg, true));
  EXPECT_EQ(arg, "e");
}

TEST(ParseZVQ, MissingArgumentsAnswerFalse) {
  std::string out = "unchanged";
  EXPECT_FALSE(ParseZVQ(kLabel, static_cast<ZVQLABEL_ARGS>(5), out, true));
  EXPECT_FALSE(ParseZVQ("=ZVQuery", ZVQ_WORKBOOK, out, true));
  EXPECT_FALSE(ParseZVQ(kLabel, static_cast<ZVQLABEL_ARGS>(-1), out, true));
  EXPECT_EQ(out, "unchanged");
  Args args = {"old"};
  EXPECT_EQ(ParseZVQ(std::string("=ZVQuery"), args, true), 0);
  EXPECT_TRUE(args.empty());
}

TEST(ParseZVQ, BufferFormsSplitInPlace) {
  std::vector<char> buffer(kQuery.begin(), kQuery.end());
  buffer.push_back('\0');
  std::vector<char*> args;
  ASSERT_EQ(FastParseZVQ(buffer.data(), args), 6);
  EXPECT_STREQ(args[0], "GetWB()");
  EXPECT_STREQ(args[4], R"("d")");
  EXPECT_STREQ(args[5], R"("e")");
  // Zero bytes stand over the five separating commas and the closing parenthesis.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), '\0'), 7);
  EXPECT_EQ(std::string(buffer.data()), "=ZVQuery(GetWB()");

  char label[] = R"(=ZVQueryLabel(GetWB(), "C", "D", "K", " Eu, ""rope"" "))";
  std::string out;
  ASSERT_TRUE(PZVQ(label, ZVQLABEL_CACHED_LABEL, out, true));
  EXPECT_EQ(out, R"( Eu, "rope" )");
  EXPECT_STREQ(label, "=ZVQueryLabel(GetWB()");

  // A text that ends after a separator: the comma before it is split off too.
  for (const char* text : {"=F(a, ", "=F(a,", "=F(a, \"b\",\t"}) {
    std::vector<char> cut(text, text + std::strlen(text) + 1);
    Args split;
    for (std::int32_t i = 0, n = FastParseZVQ(cut.data(), args); i < n; ++i)
      split.push_back(args[i]);
    EXPECT_EQ(split, Split(text)) << text;
    cut.assign(text, text + std::strlen(text) + 1);
    ASSERT_TRUE(PZVQ(cut.data(), 0, out, false)) << text;
    EXPECT_EQ(out, "a") << text;
  }

  char plain[] = "no call, here";
  EXPECT_EQ(FastParseZVQ(plain, args), 0);
  EXPECT_STREQ(plain, "no call, here");
  EXPECT_FALSE(PZVQ(plain, 0, out, false));
  EXPECT_FALSE(PZVQ(nullptr, 0, out, false));
}

TEST(ParseZVQ, SkipEmbeddedFunctionCall) {
  char text[] = R"-((a, (b), ")") x)-";
  EXPECT_EQ(SkipEmbeddedFunctionCall(text), text + std::strlen(text) - 3);
  EXPECT_EQ(SkipEmbeddedFunctionCall(text + 1), text + 1);
  char open[] = "(a, (b)";
  EXPECT_EQ(SkipEmbeddedFunctionCall(open), open + std::strlen(open));
}

TEST(StripQuotes, Cases) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {R"(  "word"  )", "word"},
      {R"(")", ""},
      {"", ""},
      {"  plain \t", "plain"},
      {R"("")", ""},
      // A whole quoted text is read as the spreadsheet reads it: blanks and quotes inside stay.
      {R"(" a, b ")", " a, b "},
      {R"("say ""hi""")", R"(say "hi")"},
      // Anything else loses one quote at each end, with the white space beside it.
      {R"(" open)", "open"},
      {R"(close ")", "close"},
      {R"("a" & "b")", R"(a" & "b)"},
      {"\r\n\"x\"\n", "x"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    StripQuotes(text);
    EXPECT_EQ(text, c.stripped) << c.text;
  }
}

TEST(ModifyZVQArg, ReplacesTheCachedLabel) {
  std::string formula = kLabel;
  ASSERT_TRUE(ModifyZVQArg(formula, ZVQLABEL_CACHED_LABEL, "Asia", true));
  EXPECT_EQ(formula, R"(=ZVQueryLabel(GetWB(), "Sales", "Regions", "EU", "Asia"))");
  ASSERT_TRUE(ModifyZVQArg(formula, ZVQLABEL_CACHED_LABEL, "", true));
  EXPECT_EQ(formula, R"(=ZVQueryLabel(GetWB(), "Sales", "Regions", "EU", ""))");
  ASSERT_TRUE(ModifyZVQArg(formula, ZVQLABEL_CATEGORY, "AS", false));
  EXPECT_EQ(formula, R"(=ZVQueryLabel(GetWB(), "Sales", "Regions", AS, ""))");
}

TEST(ModifyZVQArg, Cases) {
  struct Case {
    const char* formula;
    std::int16_t position;
    const char* text;
    bool quote;
    const char* result;
  };
  const Case cases[] = {
      {kQuery.c_str(), 4, "!2", true, R"(=ZVQuery(GetWB(), "a", "b", "c", "!2", "e"))"},
      {kQuery.c_str(), 5, "USD", false, R"(=ZVQuery(GetWB(), "a", "b", "c", "d", USD))"},
      // A separator without a blank keeps its comma; a tab before the argument becomes a blank.
      {R"(=F(a,"b",c))", 1, "x", true, R"(=F(a, "x",c))"},
      {"=F(a,\t\"b\")", 1, "x", true, R"(=F(a, "x"))"},
      {"=F(a)", 0, "b", false, "=F( b)"},
      // Quotes inside the new text are written twice, so the formula stays well formed.
      {R"(=F(a, "b"))", 1, R"("q")", true, R"(=F(a, """q"""))"},
      {R"(=F(a, "b"))", 1, R"(x", "y)", true, R"(=F(a, "x"", ""y"))"},
      // A formula cut short loses nothing after the argument.
      {R"(=F(a, "b")", 1, "c", true, R"(=F(a, "c")"},
  };
  for (const Case& c : cases) {
    std::string formula = c.formula;
    EXPECT_TRUE(MZVQA(formula, c.position, c.text, c.quote)) << c.formula;
    EXPECT_EQ(formula, c.result) << c.formula;
  }
}

TEST(ModifyZVQArg, MissingArgumentsChangeNothing) {
  for (const char* text : {"=ZVQuery", "=F(a, ", "=F(a, b)"}) {
    std::string formula = text;
    EXPECT_FALSE(MZVQA(formula, 2, "x", true)) << text;
    EXPECT_EQ(formula, text);
  }
  std::string formula = kLabel;
  EXPECT_FALSE(MZVQA(formula, -1, "x", true));
  EXPECT_EQ(formula, kLabel);
}

// Whatever the label, the formula written reads back to the same arguments.
TEST(ModifyZVQArg, WrittenTextsReadBackExactly) {
  const std::string alphabet = std::string("ab ,()\"\t\r\n;!&") + "\xE9\x80\xFF";
  std::mt19937 random(4);
  const Args before = Split(kLabel, true);
  for (int i = 0; i < 2000; ++i) {
    std::string label;
    const int length = static_cast<int>(random() % 12);
    for (int j = 0; j < length; ++j) label += alphabet[random() % alphabet.size()];

    std::string formula = kLabel;
    ASSERT_TRUE(ModifyZVQArg(formula, ZVQLABEL_CACHED_LABEL, label, true));
    Args after = Split(formula, true);
    ASSERT_EQ(after.size(), before.size()) << formula;
    EXPECT_EQ(after[ZVQLABEL_CACHED_LABEL], label) << formula;
    after[ZVQLABEL_CACHED_LABEL] = before[ZVQLABEL_CACHED_LABEL];
    EXPECT_EQ(after, before) << formula;

    ASSERT_TRUE(ModifyZVQArg(formula, ZVQLABEL_CATEGORY, label, true));
    std::string category;
    ASSERT_TRUE(ParseZVQ(formula, ZVQLABEL_CATEGORY, category, true));
    EXPECT_EQ(category, label) << formula;
  }
}

}  // namespace
