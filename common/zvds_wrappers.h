// Thin wrappers over the data server and its dialog library: the connection dialogs, a
// category's text and the cubes a remote server offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

// Runs the connection dialogs over `parent`, starting in the current folder; `flag` is passed on.
// Answers 0 with the chosen connection string in `connection`; 3 when the dialogs gave an empty
// one or failed with a cause; 2, `connection` emptied, when they failed without one (cancelled).
std::uint16_t GetConnectionStringFromZVDS(std::string& connection, bool flag, win::HWND parent);

// These two answer the data server's status, ZVDS_OK (0) on success.

// The cubes (databases) that `server` offers for the DBMS, in the data server's order, empty
// names between two TABs included. `names` is set only on success.
std::uint16_t GetDBList(win::HWND window, const std::string& dbms, const std::string& server,
                        std::vector<std::string>& names);

// The text of that kind (ZVDS_TEXT_CODE, _SYMBOL, _LABEL, _FORMAT) of a category; `text` is set
// only on success.
std::uint16_t GetCategoryText(std::uint16_t connection, std::uint32_t category_id,
                              std::uint16_t kind, std::string& text);
