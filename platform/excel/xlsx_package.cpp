/*
 * Copies a zip archive part by part, in the source's order, rewriting worksheet XML on the way.
 * FinishXlsxPackage drives the loop: ReadPart loads one part whole, ValueCellsOf edits it when its
 * name marks a worksheet, and WritePart compresses it into the new archive. The first failure ends
 * the copy and may leave a partial file at the target.
 */
#include "excel/xlsx_package.h"

#include <unzip.h>
#include <zip.h>

#include <memory>
#include <string_view>

namespace excel {

namespace {

constexpr std::string_view kFormulaCell = " t=\"str\"><f>";
// Parts under xl/worksheets/_rels/ do not start this way, so they are copied unchanged.
constexpr std::string_view kWorksheetParts = "xl/worksheets/sheet";
// The largest part read: the whole package the writer may leave is at most 256 MiB.
constexpr std::uint64_t kMaxPart = std::uint64_t{1} << 30;

struct CloseReader {
  void operator()(void* file) const { unzClose(file); }
};
struct CloseWriter {
  void operator()(void* file) const { zipClose(file, nullptr); }
};

// The current part's name, date and content.
bool ReadPart(unzFile in, std::string& name, zip_fileinfo& date, std::string& content) {
  unz_file_info64 info{};
  char name_buffer[512];
  if (unzGetCurrentFileInfo64(in, &info, name_buffer, sizeof name_buffer, nullptr, 0, nullptr,
                              0) != UNZ_OK ||
      info.uncompressed_size > kMaxPart)
    return false;
  name = name_buffer;
  date = zip_fileinfo{};
  date.tmz_date = {info.tmu_date.tm_sec,  info.tmu_date.tm_min,  info.tmu_date.tm_hour,
                   info.tmu_date.tm_mday, info.tmu_date.tm_mon, info.tmu_date.tm_year};
  // The kMaxPart check keeps this size within int, so the casts and the comparison below lose
  // nothing.
  content.resize(info.uncompressed_size);
  if (unzOpenCurrentFile(in) != UNZ_OK) return false;
  const int read = content.empty() ? 0
                                   : unzReadCurrentFile(in, content.data(),
                                                        static_cast<unsigned>(content.size()));
  const bool whole = unzCloseCurrentFile(in) == UNZ_OK;  // checks the CRC
  return whole && read == static_cast<int>(content.size());
}

bool WritePart(zipFile out, const std::string& name, const zip_fileinfo& date,
               const std::string& content) {
  if (zipOpenNewFileInZip64(out, name.c_str(), &date, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
    return false;
  // The entry is closed even after a failed write, as the close stands first in the return.
  const bool written =
      zipWriteInFileInZip(out, content.data(), static_cast<unsigned>(content.size())) == ZIP_OK;
  return zipCloseFileInZip(out) == ZIP_OK && written;
}

}  // namespace

std::string ValueCellsOf(std::string sheet_xml) {
  std::string out;
  // A rewritten cell only gets shorter, so this one reservation suffices.
  out.reserve(sheet_xml.size());
  std::size_t from = 0;
  for (std::size_t at; (at = sheet_xml.find(kFormulaCell, from)) != std::string::npos;) {
    const std::size_t formula = at + kFormulaCell.size();
    const std::size_t formula_end = sheet_xml.find("</f><v>", formula);
    if (formula_end == std::string::npos) break;
    const std::string_view name(sheet_xml.data() + formula, formula_end - formula);
    const std::size_t value = formula_end + 7;
    // Including the closing tag demands the whole result: formula 1 with result 12 does not match.
    const bool own_text =
        std::string_view(sheet_xml).substr(value).starts_with(std::string(name) + "</v>");
    out.append(sheet_xml, from, at - from);
    if (own_text) {
      // For 0.5 the type attribute and the formula go, leaving a plain number; #N/A gets type e
      // instead. The closing tags follow with the next copied run.
      out.append(name.starts_with('#') ? " t=\"e\"><v>" : "><v>").append(name);
      from = value + name.size();
    } else {
      out.append(kFormulaCell);
      // Resuming past the opening keeps the search from finding this same cell again.
      from = formula;
    }
  }
  out.append(sheet_xml, from);
  return out;
}

bool FinishXlsxPackage(const std::string& from, const std::string& to) {
  const std::unique_ptr<void, CloseReader> in(unzOpen64(from.c_str()));
  if (!in) return false;
  std::unique_ptr<void, CloseWriter> out(zipOpen64(to.c_str(), APPEND_STATUS_CREATE));
  if (!out) return false;
  std::string name, content;
  zip_fileinfo date{};
  int status = unzGoToFirstFile(in.get());
  for (; status == UNZ_OK; status = unzGoToNextFile(in.get())) {
    if (!ReadPart(in.get(), name, date, content)) return false;
    if (name.starts_with(kWorksheetParts)) content = ValueCellsOf(std::move(content));
    if (!WritePart(out.get(), name, date, content)) return false;
  }
  // An error status ends the loop too, so only the end of the list counts as success. Releasing
  // first lets the result of zipClose be checked without the deleter closing twice.
  return status == UNZ_END_OF_LIST_OF_FILE && zipClose(out.release(), nullptr) == ZIP_OK;
}

}  // namespace excel
