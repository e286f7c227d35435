// The data pump: an automation object the add-in creates by class ID or ProgID and hands to the
// server, which sets its target sheet ("[Book1.xls]Sheet1") and asks it to paste the block on
// the clipboard at a cell. It records each call and each decoded block for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "excel/application.h"
#include "ole/class_registry.h"
#include "ole/dispatch_object.h"
#include "ole/guid.h"

namespace pump {

inline constexpr ole::CLSID kDataPumpClsid{
    0x49BD2740, 0x12A7, 0x11D7, {0xA8, 0x0B, 0x00, 0x80, 0xC7, 0x56, 0x4A, 0xDB}};
inline constexpr const char* kDataPumpProgId = "ValtraneZVXLDataPump.DataPump";

inline constexpr ole::DISPID kTargetDispid = 1;
inline constexpr ole::DISPID kPasteBlockDispid = 3;

struct PastedBlock {
  std::int32_t top = 0;   // counted from 0, as passed
  std::int32_t left = 0;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::uint32_t owner = 0;
  std::string workbook;
  std::string sheet;
  std::size_t cells = 0;  // how many were read, row by row
};

class DataPump : public ole::DispatchObject {
public:
  explicit DataPump(excel::Application& app);

  const std::vector<std::string>& Targets() const { return targets_; }
  const std::vector<PastedBlock>& Blocks() const { return blocks_; }

private:
  void SetTarget(const ole::BStr& target);
  std::int32_t PasteBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                          std::int32_t columns, std::int32_t owner);
  excel::Worksheet& TargetSheet() const;

  ole::Ref<excel::Application> app_;
  std::string target_;
  std::vector<std::string> targets_;
  std::vector<PastedBlock> blocks_;
};

// Registers the pump's class factory: every object made pastes into this application's sheets.
// The ProgID leads to the class ID through the registry, as the server's registration writes it.
ole::HRESULT RegisterDataPumpClass(excel::Application& app, std::uint32_t& cookie);

}  // namespace pump
