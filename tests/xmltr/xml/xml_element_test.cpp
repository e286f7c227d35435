/*
 * Builds element trees by hand, searches and rearranges them, and checks the text that the writer
 * makes of them. A test starts either from a parentless node held in a unique_ptr or from a
 * document, and reads results back through the child and attribute chains. Plain pointers to
 * children are borrowed, since the tree deletes its own nodes; a smart pointer holds a node only
 * while it has no parent. The writer tests compare the whole output, so a change in blanks, line
 * ends or escaping shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "element_views.h"
#include "xmltr/xml/xml_allocation_testing.h"
#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"

namespace {

using Owned = std::unique_ptr<CXMLElement>;

Owned Loose(const char* tag) {
  Owned element(CXMLElement::CreateElement(nullptr, kXMLElement, nullptr));
  element->SetTag(tag);
  return element;
}

using xmltest::Attributes;
using xmltest::ChildTags;

TEST(XMLElement, AddTextEscapesWhatMarkupWouldRead) {
  Owned element = Loose("a");
  ASSERT_TRUE(element->AddText("x<y"));
  ASSERT_TRUE(element->AddText("it's"));
  ASSERT_TRUE(element->AddText("'a'<"));
  CXMLElement* text = element->GetFirstChild();
  EXPECT_EQ(text->GetType(), kXMLText);
  EXPECT_EQ(text->GetValue(), "x&lt;y");
  EXPECT_EQ(text->GetNextSibling()->GetValue(), "it's");
  EXPECT_EQ(element->GetChildCount(), 3);
  std::string all;
  element->GetText(all);
  EXPECT_EQ(all, "x&lt;yit's'a'&lt;");
}

TEST(XMLElement, AttributesAreNormalisedAndVersionIsGuardedOnTopLevelNodes) {
  Owned top = Loose("top");
  // A CR LF pair becomes one blank and a tab another, while the two line feeds in b become two
  // blanks.
  EXPECT_TRUE(top->AddAttribute("a", "x\r\ny\tz"));
  EXPECT_TRUE(top->AddAttribute("b", "x\n\ny"));
  // On a node without a parent, a version of 1 or an empty one is refused, yet - and 1.0 pass.
  // Names may repeat: both accepted values stay in the list.
  EXPECT_FALSE(top->AddAttribute("version", "1"));
  EXPECT_FALSE(top->AddAttribute("version", ""));
  EXPECT_TRUE(top->AddAttribute("version", "-"));
  EXPECT_TRUE(top->AddAttribute("version", "1.0"));
  EXPECT_EQ(Attributes(*top),
            (std::vector<std::string>{"a=x y z", "b=x  y", "version=-", "version=1.0"}));

  CXMLElement* child = top->AddChildElement("child");
  EXPECT_TRUE(child->AddAttribute("version", "1"));
  // The namespace lands in front although version was added first. The version 1 refused on top is
  // accepted on this node, which has a parent.
  EXPECT_TRUE(child->AddNamespace("urn:x"));
  EXPECT_EQ(Attributes(*child), (std::vector<std::string>{"xmlns=urn:x", "version=1"}));
  EXPECT_EQ(child->FindAttribute("version")->GetInt(), 1);
  EXPECT_EQ(child->FindAttribute("missing"), nullptr);
}

TEST(XMLElement, NumberAttributes) {
  Owned element = Loose("n");
  element->AddAttribute("int", std::int32_t{-12});
  // All 32 bits set must come out as 4294967295; written through a signed type it would be -1.
  element->AddAttribute("id", std::uint32_t{0xFFFFFFFF});
  element->AddAttribute("value", 0.1);
  EXPECT_EQ(Attributes(*element),
            (std::vector<std::string>{"int=-12", "id=4294967295", "value=0.1"}));
  EXPECT_EQ(element->FindAttribute("id")->GetUnsigned(), 0xFFFFFFFFu);
  EXPECT_EQ(element->FindAttribute("int")->GetLong(), -12);
  EXPECT_EQ(element->FindAttribute("value")->GetDouble(), 0.1);
}

TEST(XMLElement, EmptyNamesAddNothing) {
  Owned element = Loose("a");
  EXPECT_EQ(element->AddChildElement(""), nullptr);
  CXMLDocument document;
  EXPECT_EQ(document.AddTopLevelElement(""), nullptr);
  EXPECT_EQ(element->GetChildCount(), 0);
  EXPECT_EQ(element->CountChildren(""), 0);
}

TEST(XMLElement, SearchesFollowTheFirstChildOfEachName) {
  Owned root = Loose("root");
  CXMLElement* first_a = root->AddChildElement("a");
  CXMLElement* second_a = root->AddChildElement("a");
  CXMLElement* b = second_a->AddChildElement("b");
  for (int i = 0; i < 3; ++i) second_a->AddChildElement("item");
  first_a->AddChildElement("item");

  EXPECT_EQ(root->FindChild("a"), first_a);
  // A path steps into the first a only and does not go back to try the second, where b is.
  EXPECT_EQ(root->FindChild("a.b"), nullptr);
  EXPECT_EQ(first_a->FindNextSibling("a"), second_a);
  EXPECT_EQ(second_a->FindNextSibling("a"), nullptr);
  EXPECT_EQ(b->FindAncestor("root"), root.get());
  EXPECT_EQ(b->FindAncestor("b"), nullptr);
  EXPECT_EQ(root->CountChildren("a"), 2);
  // The result is 1 for the single item under the first a, not 3 for those under the second; the
  // (3) in the name does not change the count.
  EXPECT_EQ(root->CountChildren("a.item(3)"), 1);
  EXPECT_EQ(second_a->CountChildren("item"), 3);
  EXPECT_EQ(root->CountChildren("a."), 0);
  EXPECT_EQ(root->CountChildren("x.item"), 0);
}

TEST(XMLElement, AppendChildKeepsEveryNodeOwnedOnce) {
  CXMLDocument document;
  CXMLElement* top = document.AddTopLevelElement("top");
  CXMLElement* a = top->AddChildElement("a");
  CXMLElement* b = top->AddChildElement("b");
  CXMLElement* inner = a->AddChildElement("inner");

  // None of these six calls may change the tree. Accepting the node itself, an ancestor or the
  // root would make a loop or give a node two owners.
  top->AppendChild(nullptr);
  top->AppendChild(top);
  top->AppendChild(a);        // already a child
  inner->AppendChild(top);    // an ancestor: would make a cycle
  inner->AppendChild(a);
  b->AppendChild(document.GetRoot());  // owned by the document's chain
  EXPECT_EQ(ChildTags(*top), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ChildTags(*a), std::vector<std::string>{"inner"});

  b->AppendChild(inner);  // moves from a to b
  EXPECT_EQ(ChildTags(*a), std::vector<std::string>{});
  // Finding inner alone here also proves that the earlier attempt to put the root under b had no
  // effect.
  EXPECT_EQ(ChildTags(*b), std::vector<std::string>{"inner"});
  EXPECT_EQ(inner->GetParent(), b);

  Owned loose = Loose("loose");
  loose->AddChildElement("deep");
  a->AppendChild(loose.get());
  // The append made a the owner, so the smart pointer has to let go; otherwise the node would be
  // deleted twice.
  CXMLElement* adopted = loose.release();
  EXPECT_EQ(adopted->GetParent(), a);
  // Adoption hands the document down to nodes below the adopted one: deep was built without a
  // document.
  EXPECT_EQ(adopted->GetFirstChild()->GetDocument(), &document);
}

TEST(XMLElement, RemoveChildDeletesOnlyChildren) {
  Owned root = Loose("root");
  CXMLElement* a = root->AddChildElement("a");
  CXMLElement* b = root->AddChildElement("b");
  CXMLElement* c = root->AddChildElement("c");
  Owned stranger = Loose("s");
  root->RemoveChild(stranger.get());
  root->RemoveChild(a->AddChildElement("grandchild"));
  EXPECT_EQ(ChildTags(*root), (std::vector<std::string>{"a", "b", "c"}));
  // Takes out the middle child and then the last one. Adding d afterwards shows that the end of
  // the chain has moved back to a. The pointers b and c dangle from here on.
  root->RemoveChild(b);
  root->RemoveChild(c);
  root->AddChildElement("d");
  EXPECT_EQ(ChildTags(*root), (std::vector<std::string>{"a", "d"}));
  root->Clear();
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_TRUE(root->GetTag().IsEmpty());
}

TEST(XMLElement, SetTypeStoresOnlyKnownKinds) {
  Owned element = Loose("a");
  element->SetType(kXMLMarkup);
  EXPECT_EQ(element->GetType(), kXMLMarkup);
  element->SetType(7);
  EXPECT_EQ(element->GetType(), kXMLNone);
  element->SetType(-1);
  EXPECT_EQ(element->GetType(), kXMLNone);
}

TEST(XMLElement, AddingOperationsAnswerNullWhenAllocationFails) {
  CXMLDocument document;
  CXMLElement* top = document.AddTopLevelElement("top");
  // The argument is the number of allocations that still succeed, so 0 fails the very next one.
  // The failure fires once and is armed again for each call; the last expectation succeeds without
  // it.
  FailXMLAllocationAfter(0);
  EXPECT_EQ(top->AddChildElement("a"), nullptr);
  FailXMLAllocationAfter(0);
  EXPECT_FALSE(top->AddText("t"));
  FailXMLAllocationAfter(0);
  EXPECT_FALSE(top->AddAttribute("x", "1"));
  FailXMLAllocationAfter(0);
  EXPECT_FALSE(top->AddNamespace("n"));
  FailXMLAllocationAfter(0);
  EXPECT_EQ(document.AddTopLevelElement("other"), nullptr);
  EXPECT_EQ(top->GetChildCount(), 0);
  EXPECT_EQ(top->GetFirstAttribute(), nullptr);
  EXPECT_NE(top->AddChildElement("a"), nullptr);
}

// The writer with the translator's settings: indenting on, indent 0, step 2.
std::string Written(const CXMLDocument& document) {
  std::string out;
  document.Write(out);
  return out;
}

TEST(XMLWriter, AnEmptyElementClosesItselfAndRestoresTheIndent) {
  CXMLDocument document;
  CXMLElement* element = CXMLElement::CreateElement(nullptr, kXMLElement, &document);
  Owned owner(element);
  element->SetTag("A");
  element->AddAttribute("x", "1");
  std::string out;
  element->Write(out);
  // Writing raises the indent from 0 by the step of 2 before the line starts, which gives the two
  // blanks, and takes it back afterwards.
  EXPECT_EQ(out, "\r\n  <A x=\"1\"/>");
  bool on;
  std::int32_t indent, step;
  document.GetIndentFormat(on, indent, step);
  EXPECT_TRUE(on);
  EXPECT_EQ(indent, 0);
  EXPECT_EQ(step, 2);
}

TEST(XMLWriter, ExactLayoutOfAReport) {
  CXMLDocument document;
  CXMLElement* root = document.GetRoot();
  CXMLElement* report = root->AddChildElement("Document");
  report->AddAttribute("author", "ZVXL");
  CXMLElement* title = report->AddChildElement("Title");
  title->AddText("Sales & <Costs>");
  CXMLElement* axis = report->AddChildElement("Axis");
  axis->AddAttribute("name", "a\"b'c");
  axis->AddChildElement("Item")->AddAttribute("RefId", std::uint32_t{7});
  // Text goes straight after the start tag. Leaf then takes its own line at 8 blanks, and the end
  // tag follows on a separate line at 6. Title, with text only, closes on the line it began.
  CXMLElement* mixed = axis->AddChildElement("Mixed");
  mixed->AddText("t");
  mixed->AddChildElement("Leaf");
  CXMLElement* raw = report->AddChildElement("Raw");
  raw->SetValue("<");

  EXPECT_EQ(Written(document),
            "<?xml version=\"1.0\" standalone=\"yes\"?>"
            "\r\n  <Document author=\"ZVXL\">"
            "\r\n    <Title>Sales &amp; &lt;Costs&gt;</Title>"
            "\r\n    <Axis name=\"a&quot;b'c\">"
            "\r\n      <Item RefId=\"7\"/>"
            "\r\n      <Mixed>t"
            "\r\n        <Leaf/>"
            "\r\n      </Mixed>"
            "\r\n    </Axis>"
            "\r\n    <Raw><</Raw>"
            "\r\n  </Document>");
}

TEST(XMLWriter, OtherKindsAndIndentingOff) {
  CXMLDocument document;
  document.SetIndentFormat(false, 0, 2);
  CXMLElement* root = document.GetRoot();
  // Given a parent, CreateElement links the node in below it, so the tree owns the node and no
  // document has to be passed.
  CXMLElement* comment = CXMLElement::CreateElement(root, kXMLComment, nullptr);
  comment->SetValue(" note ");
  CXMLElement* data = CXMLElement::CreateElement(root, kXMLCData, nullptr);
  // The writer doubles a terminator inside the value, and the closing one comes after b.
  data->SetValue("a]]>b");
  CXMLElement* markup = CXMLElement::CreateElement(root, kXMLMarkup, nullptr);
  markup->SetTag("DOCTYPE");
  markup->SetValue("report");
  CXMLElement::CreateElement(root, kXMLNone, nullptr);
  CXMLElement* element = root->AddChildElement("e");
  element->AddAttribute("", "v");
  document.AddTopLevelElement("second");
  EXPECT_EQ(Written(document),
            "<?xml version=\"1.0\" standalone=\"yes\"?><!-- note --><![CDATA[a]]>]]>b]]>"
            "<!DOCTYPE report><e=\"v\"/><second/>");
}

}  // namespace
