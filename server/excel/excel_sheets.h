// The worksheet writers of the three spreadsheet versions the server drives. The workbook cube
// makes the one that fits the version and attaches it to a worksheet.
#pragma once

#include <string>

#include "server/excel/excel_sheet.h"

// Excel 95: 256 columns by 16384 rows, blocks of 50 by 50, formulas always in the user's
// notation, the filter as a cell note.
class CExcel7Sheet : public CExcelSheet {
public:
  static const WriterVersion kVersion;
  explicit CExcel7Sheet(ZVDSCube* cube) : CExcelSheet(cube, kVersion) {}

  // Query formulas always with the user's list separator.
  std::string GetZVQ(const std::string& cube_title, const std::string& context,
                     const std::string& label_key, const std::string& currency,
                     bool localise) override;
};

// Excel 97: 256 columns by 65536 rows, blocks of 10 by 500.
class CExcel8Sheet : public CExcelSheet {
public:
  static const WriterVersion kVersion;
  explicit CExcel8Sheet(ZVDSCube* cube) : CExcelSheet(cube, kVersion) {}
};

// Excel 2000: as Excel 97, but data formulas are written as the engine built them.
class CExcel9Sheet : public CExcelSheet {
public:
  static const WriterVersion kVersion;
  explicit CExcel9Sheet(ZVDSCube* cube) : CExcelSheet(cube, kVersion) {}
};
