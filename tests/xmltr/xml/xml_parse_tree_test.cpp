// What a parse leaves in the tree, and round trips through the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "element_views.h"
#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"

namespace {

const std::string kD = "<?xml version=\"1.0\" standalone=\"yes\"?>";

class XMLParseTree : public testing::Test {
protected:
  // Each call replaces the tree in document_, so nodes returned earlier must not be used after the
  // next call. After a failed parse it still returns the first node left, which may be null.
  CXMLElement* ParseBody(const std::string& body, bool expect_success = true) {
    source_.SetText(kD + body);
    EXPECT_EQ(document_.Parse(source_), expect_success) << document_.GetErrorText();
    return document_.GetRoot()->GetFirstChild();
  }
  CXMLElement* Root() const { return document_.GetRoot(); }

  CXMLSource source_;
  CXMLDocument document_;
};

using xmltest::Attributes;
using xmltest::ChildTags;

TEST_F(XMLParseTree, TheDeclarationIsTheRootAndTakesEveryTopLevelNode) {
  CXMLElement* top = ParseBody("\r\n  <a/>\r\n  <b/>");
  EXPECT_EQ(Root()->GetType(), kXMLDeclaration);
  EXPECT_EQ(Root()->GetTag(), "xml");
  EXPECT_EQ(Attributes(*Root()), (std::vector<std::string>{"version=1.0", "standalone=yes"}));
  EXPECT_FALSE(Root()->IsClosed());
  EXPECT_EQ(ChildTags(*Root()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(top->IsClosed() && top->IsEmptyTag());
  EXPECT_TRUE(Root()->GetValue().IsEmpty());  // blank text leaves nothing
}

TEST_F(XMLParseTree, TextBeforeTheDeclarationIsSkipped) {
  source_.SetText("junk <x> " + kD + "<a/>");
  EXPECT_TRUE(document_.Parse(source_));
  EXPECT_EQ(ChildTags(*Root()), std::vector<std::string>{"a"});
}

TEST_F(XMLParseTree, ElementsLeftOpenAtTheEndAreKept) {
  CXMLElement* a = ParseBody("<a><b x=\"1\">some text ");
  ASSERT_NE(a, nullptr);
  CXMLElement* b = a->GetFirstChild();
  ASSERT_NE(b, nullptr);
  // Running out of text between tags is no error, unlike running out inside one; the open elements
  // are kept and a is marked as not closed.
  EXPECT_FALSE(a->IsClosed());
  EXPECT_EQ(Attributes(*b), std::vector<std::string>{"x=1"});
  EXPECT_EQ(b->GetValue(), "some text ");  // untrimmed at the end of the text
}

TEST_F(XMLParseTree, AFailureRemovesEveryOpenElement) {
  // The end tag y meets the open x, and x, Report and Document are all taken out again. Only done,
  // closed before the error, remains.
  ParseBody("<done/><Document><Report><x></y></Report></Document>", false);
  EXPECT_EQ(ChildTags(*Root()), std::vector<std::string>{"done"});
}

TEST_F(XMLParseTree, TextBecomesTheTrimmedDecodedValue) {
  CXMLElement* a = ParseBody("<a>  x &amp;lt; &lt;y&gt; &apos;&#65;\r\n</a>");
  // Entities are decoded in a single pass: &amp;lt; turns into &lt; and is not decoded again.
  // &apos; and &#65; come through unchanged.
  EXPECT_EQ(a->GetValue(), "x &lt; <y> &apos;&#65;");
  EXPECT_EQ(a->GetChildCount(), 0);

  // Later text replaces earlier text of the same element: first is lost once last is read.
  CXMLElement* b = ParseBody("<b>first<c/>last</b>");
  EXPECT_EQ(b->GetValue(), "last");
  EXPECT_EQ(ChildTags(*b), std::vector<std::string>{"c"});
}

TEST_F(XMLParseTree, AttributeValuesAreTrimmedDecodedAndEmptyOnesLeftOut) {
  CXMLElement* a = ParseBody(
      "<a v=\"  x \" w='y' e=\"\" f=\"1\" g=\"&amp;lt;&quot;\" h='\"q\"' i=\"a\r\nb\tc\"/>");
  // Surrounding quotes are stripped before decoding: h loses its inner pair, yet the quote that g
  // gets from &quot; stays. In i the CR LF becomes one blank and the tab another.
  EXPECT_EQ(Attributes(*a), (std::vector<std::string>{"v=x", "w=y", "f=1", "g=&lt;\"", "h=q",
                                                      "i=a b c"}));
  EXPECT_TRUE(a->IsClosed());
}

TEST_F(XMLParseTree, AGreaterThanInsideAValueEndsTheTag) {
  // The tag is cut at the first > even within quotes, so x keeps 1 and the rest, 2">t, is text.
  CXMLElement* a = ParseBody("<a x=\"1>2\">t</a>");
  EXPECT_EQ(Attributes(*a), std::vector<std::string>{"x=1"});
  EXPECT_EQ(a->GetValue(), "2\">t");
  EXPECT_TRUE(a->IsClosed());

  // A slash makes an empty tag only right before the >. Here c follows it, so b stays open and
  // takes d as its child.
  CXMLElement* b = ParseBody("<b y=\"1/c><d/>");
  EXPECT_EQ(Attributes(*b), std::vector<std::string>{"y=1/c"});
  EXPECT_EQ(ChildTags(*b), std::vector<std::string>{"d"});
}

TEST_F(XMLParseTree, CommentsDeclarationsAndCharacterDataStay) {
  // Three terminators follow x<y: the first two stand for one in the data and the third ends the
  // section.
  CXMLElement* a = ParseBody(
      "<!DOCTYPE report><a><!-- a note --><![CDATA[x<y]]>]]>]]><!ENTITY e></a>");
  CXMLElement* doctype = Root()->GetFirstChild();
  EXPECT_EQ(doctype->GetType(), kXMLMarkup);
  EXPECT_EQ(doctype->GetTag(), "DOCTYPE");
  EXPECT_EQ(doctype->GetValue(), "report");
  a = doctype->GetNextSibling();
  ASSERT_NE(a, nullptr);
  CXMLElement* comment = a->GetFirstChild();
  EXPECT_EQ(comment->GetType(), kXMLComment);
  EXPECT_TRUE(comment->GetTag().IsEmpty());
  EXPECT_EQ(comment->GetValue(), " a note ");
  CXMLElement* data = comment->GetNextSibling();
  EXPECT_EQ(data->GetType(), kXMLCData);
  EXPECT_EQ(data->GetTag(), "[CDATA[");
  EXPECT_EQ(data->GetValue(), "x<y]]>");
  EXPECT_EQ(data->GetNextSibling()->GetType(), kXMLMarkup);
  EXPECT_TRUE(a->IsClosed());
}

TEST_F(XMLParseTree, AProcessingInstructionTakesTheNodesAfterIt) {
  ParseBody("<?style x=\"1\"?><a/><b/>");
  CXMLElement* instruction = Root()->GetFirstChild();
  EXPECT_EQ(instruction->GetType(), kXMLDeclaration);
  EXPECT_EQ(instruction->GetTag(), "style");
  EXPECT_EQ(Attributes(*instruction), std::vector<std::string>{"x=1"});
  // Like the xml declaration, the instruction takes what follows it, so a and b are its children
  // and not its siblings.
  EXPECT_EQ(ChildTags(*instruction), (std::vector<std::string>{"a", "b"}));
}

TEST_F(XMLParseTree, AnEndTagWithBlanksBeforeItsCloseStillEndsTheElement) {
  ParseBody("<a>x</a ><b/>");
  EXPECT_EQ(ChildTags(*Root()), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(Root()->GetFirstChild()->IsClosed());
}

TEST_F(XMLParseTree, NamesCompareExactly) {
  EXPECT_EQ(ParseBody("<A></a>", false), nullptr);
  EXPECT_NE(ParseBody("<A></A>"), nullptr);
}

TEST(XMLRoundTrip, AWrittenReportReadsBackToTheSameTree) {
  CXMLDocument written;
  CXMLElement* report = written.GetRoot()->AddChildElement("Document");
  report->AddAttribute("author", "ZVXL");
  // The tab is stored as a blank when the attribute is added, so the list compared after the trip
  // holds a blank on both sides.
  report->AddAttribute("title", "Q1 <\"Sales\"> & 'costs'\tnow");
  report->AddChildElement("Title")->AddText("Revenue & <margin> \"net\" 'gross'");
  CXMLElement* pool = report->AddChildElement("DataPool");
  for (std::uint32_t id = 0; id < 20; ++id) {
    CXMLElement* item = pool->AddChildElement("ZVDSID");
    // The product wraps modulo 2^32, which is defined for unsigned values: id 8 gives 0x80000008,
    // beyond a signed int, and id 16 gives 0x10. The check below repeats the same product.
    item->AddAttribute("CatId", id * 0x10000001u);
    item->AddAttribute("Code", std::string("c\xE9") + std::to_string(id));
    item->AddAttribute("Value", 1.0 / (id + 3));
    // The cast comes before the minus; negating the unsigned id would wrap, turning 1 into
    // 4294967295.
    item->AddAttribute("Delta", -static_cast<std::int32_t>(id));
  }
  CXMLElement* empty = report->AddChildElement("Empty");
  empty->AddChildElement("Deeper")->AddChildElement("Deepest");

  std::string text;
  written.Write(text);
  CXMLSource source;
  source.SetText(text);
  CXMLDocument read;
  ASSERT_TRUE(read.Parse(source)) << read.GetErrorText();

  CXMLElement* back = read.GetRoot()->GetFirstChild();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetNextSibling(), nullptr);
  EXPECT_EQ(Attributes(*back), Attributes(*report));
  EXPECT_EQ(back->FindChild("Title")->GetValue(), "Revenue & <margin> \"net\" 'gross'");
  CXMLElement* item = back->FindChild("DataPool")->GetFirstChild();
  for (std::uint32_t id = 0; id < 20; ++id, item = item->GetNextSibling()) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FindAttribute("CatId")->GetUnsigned(), id * 0x10000001u);
    EXPECT_EQ(item->FindAttribute("Value")->GetDouble(), 1.0 / (id + 3));
    EXPECT_EQ(item->FindAttribute("Delta")->GetInt(), -static_cast<std::int32_t>(id));
  }
  EXPECT_EQ(back->CountChildren("DataPool.ZVDSID"), 20);
  EXPECT_NE(back->FindChild("Empty.Deeper.Deepest"), nullptr);

  // Written again, the parsed tree gives the same text: the element values that the parser
  // filled are written as they stand, and nothing here needs escaping there.
  CXMLElement* title = back->FindChild("Title");
  // The parser left the decoded text as the element's value, which the writer would put out
  // without escapes. Emptying it and adding the same words as a text child brings the escapes
  // back, as in the first output.
  title->SetValue("");
  title->AddText("Revenue & <margin> \"net\" 'gross'");
  std::string again;
  read.Write(again);
  // Of all the checks here, only this one covers the Code attributes, whose byte 0xE9 must pass
  // through unchanged.
  EXPECT_EQ(again, text);
}

// A section ends at the first "]]>" that no other "]]>" directly follows; inside it a doubled
// "]]>" stands for one, and a single one (the end of a run of an odd number) stays itself.
TEST(XMLCharacterData, EndsAtTheLastTerminatorOfARun) {
  // In the last case five terminators stand in a row: the fifth ends the section and the four
  // before it make two. In the case with q, the second one ends it because q follows, and q]]> is
  // ordinary text.
  const struct {
    const char* body;
    const char* data;
    const char* after;  // the text that follows, folded into the element
  } cases[] = {
      {"<a><![CDATA[x]]>]]></a>", "x]]>", ""},
      {"<a><![CDATA[x]]>]]>]]></a>", "x]]>", ""},
      {"<a><![CDATA[]]></a>", "", ""},
      {"<a><![CDATA[p]]>]]>q]]></a>", "p]]>", "q]]>"},
      {"<a><![CDATA[a]]>]]>]]>]]>]]></a>", "a]]>]]>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    CXMLSource source;
    source.SetText(kD + c.body);
    CXMLDocument document;
    ASSERT_TRUE(document.Parse(source)) << document.GetErrorText();
    const CXMLElement* a = document.GetRoot()->GetFirstChild();
    ASSERT_NE(a, nullptr);
    const CXMLElement* data = a->GetFirstChild();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetType(), kXMLCData);
    EXPECT_EQ(data->GetValue(), c.data);
    EXPECT_EQ(a->GetValue(), c.after);
    EXPECT_TRUE(a->IsClosed());
  }
}

// What the writer writes reads back whole when no other character follows a "]]>" in the value.
TEST(XMLRoundTrip, CharacterDataSurvivesItsTerminator) {
  // For a]]>]]> the writer doubles both terminators and adds the closing one, five in a row, which
  // the parser reads back as two.
  for (std::string value : {"plain", "]]>", "a]]>]]>", "]]", "x]]>"}) {
    CXMLDocument written;
    CXMLElement* data = CXMLElement::CreateElement(
        written.GetRoot()->AddChildElement("a"), kXMLCData, nullptr);
    data->SetValue(value);
    std::string text;
    written.Write(text);
    CXMLSource source;
    source.SetText(text);
    CXMLDocument read;
    ASSERT_TRUE(read.Parse(source)) << value << ": " << read.GetErrorText();
    CXMLElement* back = read.GetRoot()->GetFirstChild()->GetFirstChild();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValue(), value);
  }
}

}  // namespace
