/*
 * Looks up the action id for a command by choosing a constant table from the command's source and
 * searching it in order. The tables hold the whole mapping, so a new command needs an entry in
 * each source that offers it. The functions keep no state.
 */
#include "navigator/navigator_actions.h"

#include <span>

namespace {

struct CommandAction {
  std::uint32_t command;
  std::int32_t action;
};

// The mapping runs one way only: 32825, 59392 and 32771 to 32773 all give action 20.
constexpr CommandAction kMenuBar[] = {
    {32768, 1},  {32769, 2},  {32770, 3},  {32817, 7},  {32818, 8},  {32819, 9},  {32820, 10},
    {32779, 11}, {32826, 12}, {32822, 13}, {32823, 14}, {32833, 15}, {32786, 16}, {57643, 17},
    {32851, 18}, {32852, 19}, {32825, 20}, {59392, 20}, {32771, 20}, {32772, 20}, {32773, 20},
    {32789, 21}, {32790, 22}, {32792, 23}, {32791, 24}, {32816, 25}, {32824, 26}, {32828, 27},
    {32830, 29}, {32831, 30}, {32832, 31}, {32858, 32}, {32861, 33}, {32862, 34}, {32863, 35},
    {32864, 36}, {32865, 37}, {32866, 38}, {32867, 39}, {32870, 40},
};

constexpr CommandAction kToolBar[] = {
    {32805, 17}, {32807, 7},  {32808, 11}, {32809, 16},
    {32810, 1},  {32813, 27}, {32854, 2},  {32856, 32},
};

constexpr CommandAction kGridMenu[] = {
    {32835, 21}, {32836, 22}, {32838, 13}, {32839, 14}, {32840, 15}, {32841, 8},
    {32842, 9},  {32843, 10}, {32844, 16}, {32845, 11}, {32847, 26},
};

std::span<const CommandAction> TableOf(CommandSource source) {
  switch (source) {
    case CommandSource::MenuBar: return kMenuBar;
    case CommandSource::ToolBar: return kToolBar;
    case CommandSource::GridMenu: return kGridMenu;
  }
  // Reached only by a value outside the enumerators; the empty span then makes the lookup answer
  // nullopt.
  return {};
}

}  // namespace

// The source matters: 32805 gives 17 for the toolbar and nullopt for the menu bar, whose table
// lacks it.
std::optional<std::int32_t> ActionOfCommand(CommandSource source, std::uint32_t command) {
  for (const CommandAction& entry : TableOf(source))
    if (entry.command == command) return entry.action;
  return std::nullopt;
}
