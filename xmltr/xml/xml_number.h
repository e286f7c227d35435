// Number texts of XML attributes, read and written with a point as the decimal separator whatever
// the process locale, with the 32-bit results of the platform's C runtime (long is 32 bits there).
#pragma once

#include <cstdint>
#include <string>

// The shortest text that reads back as the same double ("0.1", "1e+300", "-0").
std::string FormatXMLDouble(double value);

// As atof: leading white space, then the longest number there is; 0 when none.
double ReadXMLDouble(const std::string& text);
// As atoi and atol with a 32-bit long: decimal, optional sign, clamped to the 32-bit range.
std::int32_t ReadXMLInt(const std::string& text);
// As strtoul base 10 with a 32-bit long: "-1" reads 0xFFFFFFFF; past 32 bits 0xFFFFFFFF.
std::uint32_t ReadXMLUnsigned(const std::string& text);
