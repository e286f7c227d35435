// The texts of a cell: the cached argument of its query formula (a base-129 value, "!" and a
// status, or a label) and the words a cell shows for an error status.
#pragma once

#include <cstdint>
#include <string>

#include "common/cell_result.h"

// `out` becomes the base-129 text of the value; answers true.
bool EncodeCellValue(double value, std::string& out);

// `out` becomes the cached-argument text: the base-129 value for status CELL_VALUE, else "!" and
// the status in decimal ("!2"); answers true.
bool EncodeCellResult(const CResult& result, std::string& out);

// The result a cached-argument text stands for, when the text is exactly one EncodeCellResult
// writes: a base-129 finite value, or "!" and a status other than 1 in decimal without leading
// zeros. Any other text ("!" alone, "!01", "!1", a digit byte out of range, a hand-typed number,
// the bits of NaN or an infinity) answers false and leaves `out` unchanged: decoded, it would
// show a number nobody wrote.
bool DecodeCellResult(const std::string& text, CResult& out);

// `out` becomes the label as it is; answers true.
bool EncodeLabel(const std::string& label, std::string& out);

// The words a cell shows for a status: "" for 0 and 1, "n/a", "/0", "overflow",
// "not authorized" for 2 to 5, "error" for anything else.
std::string ZVError(std::int32_t status);

// Maps a text a cell shows back to its cached-argument text when it is exactly one of the
// library's status words ("0", "n/a", "/0", "overflow", "not authorized", "error"): `out` becomes
// "!0", "!2", "!3", "!4", "!5" or "!8" and the answer is true. Any other text answers false and
// leaves `out` unchanged.
bool EncodeZVError(const std::string& text, std::string& out);
