/*
 * Fills in, for each of the three sheet classes, the table of version differences that its
 * constructor hands to the shared CExcelSheet base, so the writers differ in data rather than in
 * code. The one overridden method is the Excel 95 query formula, which settles its localisation
 * here instead of leaving it to the caller.
 */
#include "server/excel/excel_sheets.h"

const WriterVersion CExcel7Sheet::kVersion{
    .version = excel::Version::kExcel95,
    .band_columns = 50,
    .block_rows = 50,
    .formula_localising = WriterVersion::kAlways,
    .always_local_format = true,
    .range_may_be_missing = true,
    .label_formula_progress = true,
    .same_names_same_sheet = true,
    .screen_on_clears_status = true,
    .currency_line = false,
};

const WriterVersion CExcel8Sheet::kVersion{
    .version = excel::Version::kExcel97,
    .band_columns = 10,
    .block_rows = 500,
    .formula_localising = WriterVersion::kWhenAsked,
    .always_local_format = false,
    .range_may_be_missing = false,
    .label_formula_progress = false,
    .same_names_same_sheet = false,
    .screen_on_clears_status = false,
    .currency_line = true,
};

const WriterVersion CExcel9Sheet::kVersion{
    .version = excel::Version::kExcel2000,
    .band_columns = 10,
    .block_rows = 500,
    .formula_localising = WriterVersion::kNever,
    .always_local_format = false,
    .range_may_be_missing = false,
    .label_formula_progress = false,
    .same_names_same_sheet = false,
    .screen_on_clears_status = false,
    .currency_line = true,
};

// The unnamed last argument is ignored: a caller that passes false still gets a localised formula,
// since the base version is given true.
std::string CExcel7Sheet::GetZVQ(const std::string& cube_title, const std::string& context,
                                 const std::string& label_key, const std::string& currency, bool) {
  return CSheetManager::GetZVQ(cube_title, context, label_key, currency, true);
}
