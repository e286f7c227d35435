// The parser side of CXMLElement: a node parses its own markup, then its content, creating a child
// for each node it meets until its end tag. It accepts what the writer produces and tolerates
// comments, character data, markup declarations and elements left open at the end of the text.
#include <algorithm>

#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"
#include "xmltr/xml/xml_text.h"

namespace {

constexpr std::uint32_t kFoldTextOption = 0x08;
constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";
constexpr std::string_view kCDataDoubledEnd = "]]>]]>";

struct TextRun {
  std::string_view text;  // trimmed when the run ends at a "<"
  bool blank;
};

// The characters from at up to the next "<" (not taken), moving at over them.
TextRun ReadTextRun(const CXMLSource& source, CXMLPosition& at) {
  std::string_view rest = source.Text().substr(at.m_nOffset);
  std::size_t end = rest.find('<');
  std::string_view run = rest.substr(0, end);
  at.Advance(run);
  bool blank = std::all_of(run.begin(), run.end(), IsMarkupSpace);
  return {end == std::string_view::npos ? run : TrimXMLSpace(run), blank};
}

// Drops one quote character at either end, then trims again.
std::string_view StripValue(std::string_view value) {
  value = TrimXMLSpace(value);
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
  if (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
  return TrimXMLSpace(value);
}

}  // namespace

bool CXMLElement::Fail(std::string_view message) {
  if (m_pDocument) m_pDocument->SetError(*this, message);
  return false;
}

bool CXMLElement::Parse(const CXMLPosition& at, const CXMLSource& source) {
  if (source.GetTextLength() > kMaxXMLTextLength) return Fail("The XML text is too long.");
  int depth = 0;
  for (const CXMLElement* ancestor = m_pParent; ancestor; ancestor = ancestor->m_pParent)
    ++depth;
  return ParseNode(at, source, depth);
}

bool CXMLElement::ParseNode(const CXMLPosition& at, const CXMLSource& source, int depth) {
  Clear();
  m_bBlank = m_bEmptyTag = false;
  m_posStart = m_posCurrent = at;
  if (at.m_nOffset >= source.GetTextLength())
    return Fail("There are no more bytes to parse. We ran out of bytes before we rand out of XML.");
  if (m_nNodeType == kXMLNone)
    return Fail("Type of element is unknown. Could not parse element data.");
  if (m_nNodeType == kXMLText) {
    ParseText(source);
    return true;
  }

  std::string_view after = source.Text().substr(at.m_nOffset + 1);
  std::string markup;
  bool terminated = after.starts_with("!--")            ? source.ReadUntilText(m_posCurrent, "-->", markup)
                    : after.starts_with(kCDataStart.substr(1)) ? source.ReadUntilText(m_posCurrent, kCDataEnd, markup)
                                                         : source.ReadUntilChar(m_posCurrent, '>', markup);
  if (!terminated) return Fail("Could not find terminator. Premature end of data encountered.");
  if (!ParseTag(markup, source)) {
    Fail("Internal error: Could not parse tag.");
    Clear();
    return false;
  }
  if (m_bClosed) {
    m_bEmptyTag = true;
    return true;
  }
  return ParseContent(source, depth);
}

void CXMLElement::ParseText(const CXMLSource& source) {
  TextRun run = ReadTextRun(source, m_posCurrent);
  m_bBlank = run.blank;
  m_strValue.Set(run.text);
}

// What parsing a text child and folding it into this node's value gives, without the child.
void CXMLElement::FoldText(const CXMLSource& source) {
  TextRun run = ReadTextRun(source, m_posCurrent);
  if (!run.blank) m_strValue.Set(DecodeXMLEntities(run.text));
}

bool CXMLElement::ParseContent(const CXMLSource& source, int depth) {
  const bool fold = m_pDocument && (m_pDocument->GetOptions() & kFoldTextOption);
  while (m_posCurrent.m_nOffset < source.GetTextLength()) {
    bool text = source.GetChar(m_posCurrent.m_nOffset) != '<';
    if (text && fold) {
      FoldText(source);
      continue;
    }
    if (!text && depth >= kMaxXMLDepth) return Fail("Elements are nested too deeply.");
    CXMLElement* child = CreateElement(this, text ? kXMLText : kXMLElement, m_pDocument);
    if (!child) {
      Fail("Internal error: Could not create new element.");
      Clear();
      return false;
    }
    if (!child->ParseNode(m_posCurrent, source, depth + 1)) {
      RemoveChild(child);
      return false;
    }
    m_posCurrent = child->m_posCurrent;
    // Texts and comments stay as they are; so does every node that is not an end tag.
    if (child->m_strTag.GetAt(0) != '/') continue;
    std::string_view name = TrimXMLSpace(std::string_view(child->m_strTag).substr(1));
    if (name != std::string_view(m_strTag)) {
      Fail("Overlapping tags detected.");
      RemoveChild(child);
      Clear();
      return false;
    }
    RemoveChild(child);
    m_bClosed = true;
    return true;
  }
  return true;  // the text ended: an element left open is complete
}

bool CXMLElement::ParseTag(std::string_view markup, const CXMLSource& source) {
  if (markup.size() > kCDataStart.size() && markup.starts_with(kCDataStart))
    return ParseCharacterData(markup, source);

  std::size_t space = std::ranges::find_if(markup, IsMarkupSpace) - markup.begin();
  const bool has_space = space < markup.size();
  std::string_view head = markup.substr(0, space);
  if (head.starts_with('<')) head.remove_prefix(1);
  if (!has_space && head.ends_with('>')) head.remove_suffix(1);
  head = TrimXMLSpace(head);
  // An end tag has no content, whatever follows its name; its tag keeps the "/".
  if (head.starts_with('/')) m_bClosed = true;
  if (!has_space && head.ends_with('/')) {
    m_bClosed = true;
    head.remove_suffix(1);
  }
  std::string_view rest = has_space ? markup.substr(space + 1) : markup;

  if (head.starts_with('!')) {
    if (head.size() < 3) return false;
    if (head.substr(1, 2) == "--") {
      std::string_view comment = markup.substr(4);
      std::size_t end = comment.find("-->");
      if (end == std::string_view::npos) return false;
      SetType(kXMLComment);
      m_strValue.Set(comment.substr(0, end));
      m_bClosed = true;
      return true;
    }
    bool section = head[1] == '[' && (head[2] == 'C' || head[2] == 'c');
    if (section && head.size() < kCDataStart.size()) return false;
    SetType(kXMLMarkup);
    m_strTag.Set(head.substr(1));
    std::string_view value = has_space ? rest : std::string_view();
    if (value.ends_with('>')) value.remove_suffix(1);
    m_strValue.Set(value);
    m_bClosed = true;
    return true;
  }
  if (head.starts_with('?')) {
    SetType(kXMLDeclaration);
    m_strTag.Set(head.substr(1));
  } else {
    SetType(kXMLElement);
    m_strTag.Set(head);
  }
  if (rest.size() >= 2 && rest[rest.size() - 2] == '/') m_bClosed = true;
  return ParseAttributes(rest);
}

// name="value" pairs up to the end of the markup. A value may also be in apostrophes; one that
// runs into the end of the markup (it held a ">") ends the attributes there.
bool CXMLElement::ParseAttributes(std::string_view rest) {
  while (rest.size() > 1) {
    std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos) return true;
    std::string_view name = TrimXMLSpace(rest.substr(0, equals));
    rest = TrimXMLSpaceLeft(rest.substr(equals + 1));
    if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) return false;
    const char quote = rest[0];
    rest.remove_prefix(1);
    std::size_t close = rest.find(quote);
    bool last = close == std::string_view::npos;
    std::string_view value = rest.substr(0, close);
    if (last) {
      if (!value.ends_with('>')) return false;
      value.remove_suffix(1);
      if (m_nNodeType == kXMLDeclaration) {
        if (!value.ends_with('?')) return false;
        value.remove_suffix(1);
      } else if (m_nNodeType == kXMLElement && value.ends_with('/')) {
        value.remove_suffix(1);
        m_bClosed = true;
      }
    } else {
      rest = TrimXMLSpaceLeft(rest.substr(close + 1));
    }
    value = StripValue(value);
    if (!value.empty() && !AddAttribute(name, std::string_view(DecodeXMLEntities(value))))
      return false;
    if (last) return true;
  }
  return true;
}

// From "<![CDATA[" to the first "]]>" that is not directly followed by another "]]>"; inside, each
// "]]>" written twice in a row stands for one, as the writer writes it. The markup ends at the
// first "]]>"; a run of further ones right after it moves the end to the last of the run.
bool CXMLElement::ParseCharacterData(std::string_view markup, const CXMLSource& source) {
  if (!markup.ends_with(kCDataEnd)) return false;
  const std::string_view text = source.Text();
  std::string_view more = text.substr(m_posCurrent.m_nOffset);
  std::size_t run = 0;
  while (more.substr(run).starts_with(kCDataEnd)) run += kCDataEnd.size();
  m_posCurrent.Advance(more.substr(0, run));
  const std::size_t start = m_posStart.m_nOffset + kCDataStart.size();
  const std::string_view inside =
      text.substr(start, m_posCurrent.m_nOffset - kCDataEnd.size() - start);
  std::string content;
  for (std::size_t at = 0; at < inside.size();) {
    const bool doubled = inside.substr(at).starts_with(kCDataDoubledEnd);
    content.append(inside.substr(at, doubled ? kCDataEnd.size() : 1));
    at += doubled ? kCDataDoubledEnd.size() : 1;
  }
  SetType(kXMLCData);
  m_strTag.Set("[CDATA[");
  m_strValue.Set(content);
  m_bClosed = true;
  return true;
}
