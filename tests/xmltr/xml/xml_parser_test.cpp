/*
 * Feeds the parser malformed, oversized and deeply nested texts, or makes its allocations fail,
 * and checks the exact message that the document records. A table of bad texts runs through one
 * parameterised test; separate tests cover the limits, memory, parsing that starts at a single
 * node, and error positions. Source and document live in the fixture, so parses within one test
 * share them, and a new parse must not suffer from an earlier failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "xmltr/xml/xml_allocation_testing.h"
#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"
#include "xmltr/xml/xml_text.h"

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" standalone=\"yes\"?>";

class XMLParser : public testing::Test {
protected:
  bool Parse(const std::string& text) {
    source_.SetText(text);
    return document_.Parse(source_);
  }
  bool ParseBody(const std::string& body) { return Parse(kDeclaration + body); }
  CXMLElement* Root() const { return document_.GetRoot(); }
  CXMLElement* Top() const { return Root()->GetFirstChild(); }

  CXMLSource source_;
  CXMLDocument document_;
};

struct ErrorCase {
  const char* what;
  std::string text;
  const char* message;
};

// GoogleTest prints a parameter through this function; without it a failure would show the struct
// as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class XMLParserErrors : public XMLParser, public testing::WithParamInterface<ErrorCase> {};

TEST_P(XMLParserErrors, RecordTheirMessage) {
  EXPECT_FALSE(Parse(GetParam().text));
  EXPECT_TRUE(document_.HasError());
  EXPECT_EQ(document_.GetErrorText(), GetParam().message);
}

const std::string kD = kDeclaration;

// The elements stay open, which the parser accepts at the end of the text, so the depth alone
// decides the outcome.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  return text;
}

// Messages are compared whole, so a change of wording in the parser has to be made here too. The
// last row goes one level beyond kMaxXMLDepth; exactly that depth still parses, as a test below
// shows.
INSTANTIATE_TEST_SUITE_P(
    Documents, XMLParserErrors,
    testing::Values(
        ErrorCase{"no declaration", "<a/>", "Can't find beginning-of-XML tag (<?xml)."},
        ErrorCase{"declaration in capitals", "<?XML version=\"1.0\"?><a/>",
                  "Can't find beginning-of-XML tag (<?xml)."},
        ErrorCase{"empty text", "", "Can't find beginning-of-XML tag (<?xml)."},
        ErrorCase{"nothing after the declaration", "<?xml version=\"1.0\"?>",
                  "Can't find the end of the end of the beginning-of-XML tag (?>)."},
        ErrorCase{"unfinished declaration", "<?xml version=\"1.0\"",
                  "Can't find the end of the end of the beginning-of-XML tag (?>)."},
        ErrorCase{"one-character version", "<?xml version=\"1\"?><a/>",
                  "Internal error: Could not parse tag."},
        ErrorCase{"unmatched end tag", kD + "<a><b></a>", "Overlapping tags detected."},
        ErrorCase{"stray end tag", kD + "<a/></b>", "Overlapping tags detected."},
        ErrorCase{"unterminated tag", kD + "<a><b x=\"1\"",
                  "Could not find terminator. Premature end of data encountered."},
        ErrorCase{"unterminated comment", kD + "<a><!-- note",
                  "Could not find terminator. Premature end of data encountered."},
        ErrorCase{"unterminated character data", kD + "<a><![CDATA[x]]",
                  "Could not find terminator. Premature end of data encountered."},
        ErrorCase{"unquoted value", kD + "<a x=1/>", "Internal error: Could not parse tag."},
        ErrorCase{"value running past the declaration", "<?xml version=\"1.0>?><a/>",
                  "Internal error: Could not parse tag."},
        ErrorCase{"short bang", kD + "<a><!x></a>", "Internal error: Could not parse tag."},
        ErrorCase{"short section", kD + "<a><![CDAT></a>", "Internal error: Could not parse tag."},
        ErrorCase{"nested too deeply", kD + Nested(kMaxXMLDepth + 1),
                  "Elements are nested too deeply."}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
      // Test names may hold only letters, digits and underscores, and must be unique:
      // one-character version becomes one_character_version. Any other punctuation in a case would
      // need replacing as well.
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
      return name;
    });

TEST_F(XMLParser, DeepButBoundedNestingParses) {
  EXPECT_TRUE(ParseBody(Nested(kMaxXMLDepth))) << document_.GetErrorText();
}

TEST_F(XMLParser, TooLongATextIsRefused) {
  std::string text = kD + "<a>";
  // Pads the open element with x to one character over the limit, so only the length can cause the
  // failure.
  text.resize(kMaxXMLTextLength + 1, 'x');
  EXPECT_FALSE(Parse(text));
  EXPECT_EQ(document_.GetErrorText(), "The XML text is too long.");
}

TEST_F(XMLParser, AllocationFailuresAreRecorded) {
  document_.Reset();
  FailXMLAllocationAfter(0);
  EXPECT_FALSE(ParseBody("<a/>"));
  EXPECT_EQ(document_.GetErrorText(), "Can't allocate memory.");

  // The 3 depends on the declaration having two attributes and has to change with it.
  FailXMLAllocationAfter(3);  // the root and its two attributes are made, then the first child fails
  EXPECT_FALSE(ParseBody("<a/>"));
  EXPECT_EQ(document_.GetErrorText(), "Internal error: Could not create new element.");

  // The injected failure is used up and a new parse drops the recorded error, so the same document
  // works again.
  EXPECT_TRUE(ParseBody("<a/>"));
  EXPECT_FALSE(document_.HasError());
  EXPECT_EQ(Top()->GetTag(), "a");
}

TEST_F(XMLParser, NodeParseRefusesUnknownKindsAndTheEndOfTheText) {
  source_.SetText("<a/>");
  CXMLElement* none = CXMLElement::CreateElement(Root(), kXMLNone, nullptr);
  EXPECT_FALSE(none->Parse(CXMLPosition(), source_));
  EXPECT_EQ(document_.GetErrorText(), "Type of element is unknown. Could not parse element data.");

  document_.Reset();
  CXMLDocument other;
  // No document is passed, yet the error is recorded in other, which the node reaches through its
  // parent.
  CXMLElement* element = CXMLElement::CreateElement(other.GetRoot(), kXMLElement, nullptr);
  CXMLPosition end;
  // Moves past the whole text, to offset 4, where nothing is left to read.
  end.Advance("<a/>");
  EXPECT_FALSE(element->Parse(end, source_));
  EXPECT_EQ(other.GetErrorText(),
            "There are no more bytes to parse. We ran out of bytes before we rand out of XML.");
}

TEST_F(XMLParser, TheFirstErrorWinsAndRecordsWhereItHappened) {
  ASSERT_FALSE(Parse(kD + "\n<a>\n  <b></c>"));
  EXPECT_EQ(document_.GetErrorText(), "Overlapping tags detected.");
  EXPECT_EQ(document_.GetErrorTag(), "b");
  const std::uint32_t line3 = static_cast<std::uint32_t>(kD.size()) + 5;
  EXPECT_EQ(document_.GetErrorStart(), (CXMLPosition{line3 + 2, 3, 3}));
  EXPECT_EQ(document_.GetErrorPosition(), (CXMLPosition{line3 + 9, 10, 3}));

  document_.SetError(*Root(), "Internal error: Could not parse tag.");
  EXPECT_EQ(document_.GetErrorText(), "Overlapping tags detected.");
  EXPECT_EQ(document_.GetErrorTag(), "b");
}

}  // namespace
