// The base of the library's property pages: context help from the settings' help file.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/property_sheet.h"

class CSettings;

class HelpPropertyPage : public ui::CPropertyPage {
public:
  explicit HelpPropertyPage(CSettings* settings);
  // The help ids stay the caller's; the page keeps the pointer only.
  HelpPropertyPage(CSettings* settings, std::string_view template_name, int caption_id = 0,
                   const std::uint32_t* help_ids = nullptr);
  HelpPropertyPage(CSettings* settings, int template_id, int caption_id = 0,
                   const std::uint32_t* help_ids = nullptr);

protected:
  ui::BOOL OnHelpInfo(const ui::HELPINFO* info);

  CSettings* m_pSettings;
  const std::uint32_t* m_pHelpIds;

private:
  void MapHelpMessages();
};
