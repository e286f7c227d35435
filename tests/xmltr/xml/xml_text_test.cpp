#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "../comma_locale.h"
#include "xmltr/xml/xml_number.h"
#include "xmltr/xml/xml_string.h"
#include "xmltr/xml/xml_text.h"

namespace {

TEST(XMLString, ReadingOutsideTheTextIsSafe) {
  CXMLString text("abcdef");
  EXPECT_EQ(text.GetAt(0), 'a');
  EXPECT_EQ(text.GetAt(6), '\0');
  EXPECT_EQ(text.GetAt(-1), '\0');
  EXPECT_EQ(text.Left(2), "ab");
  EXPECT_EQ(text.Left(-3), "");
  EXPECT_EQ(text.Left(99), "abcdef");
  EXPECT_EQ(text.Right(2), "ef");
  EXPECT_EQ(text.Right(99), "abcdef");
  EXPECT_EQ(text.Right(-1), "");
  EXPECT_EQ(text.Mid(2, 3), "cde");
  EXPECT_EQ(text.Mid(4), "ef");
  EXPECT_EQ(text.Mid(4, 99), "ef");
  EXPECT_EQ(text.Mid(-5, 2), "ab");  // a start outside counts as 0
  EXPECT_EQ(text.Mid(6, 2), "ab");
  EXPECT_EQ(text.Mid(1, -7), "bcdef");
  EXPECT_EQ(CXMLString().Mid(3, 2), "");
}

TEST(XMLString, FindAnswersMinusOneWhenAbsent) {
  CXMLString text("a.b.c");
  EXPECT_EQ(text.Find('.'), 1);
  EXPECT_EQ(text.Find('x'), -1);
  EXPECT_EQ(text.Find("b.c"), 2);
  EXPECT_EQ(text.Find("c.d"), -1);
  EXPECT_EQ(text.FindOneOf("xc"), 4);
  EXPECT_EQ(text.FindOneOf("xyz"), -1);
  EXPECT_EQ(text.FindOneOf(""), -1);
}

TEST(XMLString, ReplaceDoesNotRescanItsReplacements) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"a]]>b]]>", "]]>", "]]>]]>", "a]]>]]>b]]>]]>"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"abab", "ab", "", ""},
      {"xyz", "q", "r", "xyz"},
      {"xyz", "", "r", "xyz"},  // an empty pattern replaces nothing
  };
  for (const Case& c : cases) {
    CXMLString text(c.text);
    text.Replace(c.pattern, c.replacement);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
  }
}

TEST(XMLString, TrimUsesTheCLocaleWhiteSpaceOnly) {
  CXMLString text(" \t\r\n\v\f x\xA0 \n");
  text.TrimLeft();
  EXPECT_EQ(text, "x\xA0 \n");
  text.TrimRight();
  EXPECT_EQ(text, "x\xA0");
}

TEST(XMLText, EscapingLeavesTheApostrophe) {
  EXPECT_EQ(EscapeXML("a<b"), "a&lt;b");
  EXPECT_EQ(EscapeXML("it's"), "it's");
  EXPECT_EQ(EscapeXML("'<'"), "'&lt;'");
  EXPECT_EQ(EscapeXML("&>\"<"), "&amp;&gt;&quot;&lt;");
  EXPECT_EQ(EscapeXML("&amp;"), "&amp;amp;");
}

TEST(XMLText, DecodingIsOnePassOverTheFourEntities) {
  EXPECT_EQ(DecodeXMLEntities("&amp;lt;"), "&lt;");
  EXPECT_EQ(DecodeXMLEntities("&lt;&gt;&quot;&amp;"), "<>\"&");
  EXPECT_EQ(DecodeXMLEntities("&apos;&#65;&x"), "&apos;&#65;&x");
  EXPECT_EQ(DecodeXMLEntities("a&"), "a&");
  EXPECT_EQ(DecodeXMLEntities(EscapeXML("x&y<\"z\">")), "x&y<\"z\">");
}

TEST(XMLText, AttributeValuesLoseLineBreaksAndTabs) {
  EXPECT_EQ(NormaliseAttributeValue("a\r\nb\tc"), "a b c");
  EXPECT_EQ(NormaliseAttributeValue("a\n\nb"), "a  b");
  EXPECT_EQ(NormaliseAttributeValue("a\r\rb\r"), "a  b ");
  EXPECT_EQ(NormaliseAttributeValue("\n\r"), "  ");
}

TEST(XMLNumber, IntegersReadAsThe32BitRuntimeReadsThem) {
  struct Case {
    const char* text;
    std::int32_t as_int;
    std::uint32_t as_unsigned;
  } cases[] = {
      {"42", 42, 42},
      {"  -7x", -7, 0xFFFFFFF9u},
      {"+3", 3, 3},
      {"-1", -1, 0xFFFFFFFFu},
      {"x1", 0, 0},
      {"", 0, 0},
      {"4294967295", 2147483647, 0xFFFFFFFFu},
      {"4294967296", 2147483647, 0xFFFFFFFFu},
      {"-2147483648", std::numeric_limits<std::int32_t>::min(), 0x80000000u},
      {"-99999999999999999999", std::numeric_limits<std::int32_t>::min(), 0xFFFFFFFFu},
      {"2147483648", 2147483647, 0x80000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadXMLInt(c.text), c.as_int) << c.text;
    EXPECT_EQ(ReadXMLUnsigned(c.text), c.as_unsigned) << c.text;
  }
}

void ExpectDoublesRoundTrip() {
  for (double value : {0.0, -0.0, 0.1, 1.0 / 3.0, -2.5e-310, 1e300, 1000.0000000000011,
                       std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                       std::numeric_limits<double>::denorm_min()}) {
    std::string text = FormatXMLDouble(value);
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    double back = ReadXMLDouble(text);
    EXPECT_EQ(back, value) << text;
    EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
  }
  EXPECT_EQ(ReadXMLDouble("  2.5kg"), 2.5);
  EXPECT_EQ(ReadXMLDouble("abc"), 0.0);
  EXPECT_EQ(ReadXMLDouble("1,5"), 1.0);
}

TEST(XMLNumber, DoublesReadBackToTheSameValue) { ExpectDoublesRoundTrip(); }

TEST(XMLNumber, DoublesUseThePointUnderACommaLocale) {
  zvtest::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  ExpectDoublesRoundTrip();
}

}  // namespace
