// Parsing and writing a large generated report document with the system's own XML library,
// against libxml2 building and writing its tree from the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"

namespace {

// A report of the shape the translator writes: a data pool of categories and two axes of nested
// labels, about 6 MB.
void BuildReport(CXMLDocument& document) {
  CXMLElement* report = document.GetRoot()->AddChildElement("Document");
  report->AddNamespace("urn:zvxl:report");
  // The ampersand and angle brackets make the writers escape text and the parsers resolve
  // entities.
  report->AddChildElement("HEAD")->AddChildElement("TITLE")->AddText("Sales & costs <2024>");
  CXMLElement* zorvane = report->AddChildElement("ZorvaneReport");
  zorvane->AddAttribute("Version", "1.0");
  zorvane->AddAttribute("Author", "ZVXL");
  CXMLElement* pool = zorvane->AddChildElement("ZVDSConnection")->AddChildElement("DataPool");
  // Category 3 gets CatId 23757, DimIdx 3 and Code Cat "3" & co, so every Code has quotes and an
  // ampersand to escape inside an attribute value. The largest CatId, 39999 * 7919 = 316752081,
  // still fits 32 bits.
  for (std::uint32_t id = 0; id < 40000; ++id) {
    CXMLElement* category = pool->AddChildElement("ZVDSID");
    category->AddAttribute("CatId", id * 7919u);
    category->AddAttribute("DimIdx", static_cast<std::int32_t>(id % 6));
    category->AddAttribute("Code", "Cat \"" + std::to_string(id) + "\" & co");
  }
  CXMLElement* layout = zorvane->AddChildElement("ReportSpecification");
  // Each axis holds 40 groups, 1000 labels and 10000 leaves, 11040 nested Category elements in
  // all.
  for (const char* identifier : {"col", "row"}) {
    CXMLElement* axis = layout->AddChildElement("ReportAxis");
    axis->AddAttribute("Identifier", identifier);
    for (std::uint32_t outer = 0; outer < 40; ++outer) {
      CXMLElement* group = axis->AddChildElement("Category");
      group->AddAttribute("RefId", outer);
      for (std::uint32_t middle = 0; middle < 25; ++middle) {
        CXMLElement* label = group->AddChildElement("Category");
        label->AddAttribute("RefId", outer * 100 + middle);
        for (std::uint32_t inner = 0; inner < 10; ++inner) {
          CXMLElement* leaf = label->AddChildElement("Category");
          // Outer 3, middle 7, inner 4 gives 30704 under label 307. Middle and inner stay below
          // 100, so a RefId is unique among the elements of its own depth in an axis.
          leaf->AddAttribute("RefId", outer * 10000 + middle * 100 + inner);
          // The divisors 3 to 12 mix short decimals such as 0.25 with endless ones such as 1/3.
          leaf->AddAttribute("Value", 1.0 / (inner + 3));
        }
      }
    }
  }
}

const std::string& ReportText() {
  // Built once, by the first caller. The benchmarks call this before their loops, so generating
  // the report is not timed.
  static const std::string text = [] {
    CXMLDocument document;
    BuildReport(document);
    std::string out;
    document.Write(out);
    return out;
  }();
  return text;
}

// Dropping blank nodes keeps whitespace between elements out of the tree, where it would stop
// libxml2 from indenting its output.
constexpr int kLibxml2Options = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

xmlDocPtr ParseWithLibxml2(const std::string& text) {
  return xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", nullptr,
                       kLibxml2Options);
}

void Parse_Own(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) {
    // Source and document live inside the iteration, so their teardown is timed, as xmlFreeDoc is
    // for libxml2.
    CXMLSource source;
    source.SetText(text);
    CXMLDocument document;
    if (!document.Parse(source)) state.SkipWithError(document.GetErrorText().c_str());
    benchmark::DoNotOptimize(document.GetRoot());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Parse_Libxml2(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) {
    xmlDocPtr document = ParseWithLibxml2(text);
    // SkipWithError does not leave the loop body; the rest of this iteration still runs, and
    // xmlFreeDoc accepts null.
    if (!document) state.SkipWithError("libxml2 refused the report");
    benchmark::DoNotOptimize(document);
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Write_Own(benchmark::State& state) {
  CXMLDocument document;
  BuildReport(document);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh string each time keeps buffer growth in the measurement, matching the new buffer
    // libxml2 allocates per dump.
    std::string out;
    document.Write(out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void Write_Libxml2(benchmark::State& state) {
  xmlDocPtr document = ParseWithLibxml2(ReportText());
  std::size_t bytes = 0;
  for (auto _ : state) {
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(document, &out, &size, 1);
    bytes = static_cast<std::size_t>(size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
  }
  xmlFreeDoc(document);
  // The rate counts this writer's own output size, so compare times rather than rates if the two
  // layouts differ.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(Parse_Own)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_Own)->Unit(benchmark::kMillisecond);
BENCHMARK(Write_Libxml2)->Unit(benchmark::kMillisecond);

}  // namespace
