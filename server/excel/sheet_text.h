// Texts of the server's string table filled in for the sheets.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "server/automation/server_module.h"

// The string with its "%s", "%d" and "%ld" placeholders replaced in order by the arguments,
// which are taken literally; "%%" gives "%".
std::string FormatServerText(SERVER_STRING_ID id, std::initializer_list<std::string_view> args);
