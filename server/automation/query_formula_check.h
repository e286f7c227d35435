// Whether the cell of a ZVQuery formula can be answered, and else which argument is at fault: the
// same tests by which the cell shows an error, told in words for the explain command.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CWorkbookCube;

// `args`: the formula's arguments as ParseZVQ reads them with quotes stripped; `cube`: the
// workbook's cube its cube argument names, null when none. Empty when the cell can be answered,
// else the server's message naming the argument at fault. An open cube answers from its
// categories, so the cached value matters only while the cube is closed, and the context, measure
// and currency only while it is open.
std::string WrongQueryArgumentMessage(const std::vector<std::string>& args, CWorkbookCube* cube);

// Empty when the formula's call is closed; else the server's message that the formula cannot be
// read. The spreadsheet reads no such formula, and the arguments found in it would be guesses.
std::string UnreadableQueryFormulaMessage(std::string_view formula);
