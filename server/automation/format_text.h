// The program's "%s" format strings (registry key names, messages) filled in without reading the
// arguments as formats: each "%s" takes the next argument, an extra one gives nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args);
