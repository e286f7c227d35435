// The action ids the navigator asks its host about (VerifyAction) for each command of its menu
// bar, its toolbar and its grid's context menu.
#pragma once

#include <cstdint>
#include <optional>

enum class CommandSource { MenuBar, ToolBar, GridMenu };

// The action id of the command in that source; none for a command the host is not asked about.
std::optional<std::int32_t> ActionOfCommand(CommandSource source, std::uint32_t command);

// Suppress zeros: the host's answer is the item's check mark, and the item stays enabled.
inline bool IsCheckAction(std::int32_t action) { return action >= 8 && action <= 10; }
