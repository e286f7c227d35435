/*
 * Gives a property page context help: the constructors map WM_HELP to OnHelpInfo, which passes the
 * record on to the shared ShowContextHelp with the page's settings.
 */
#include "dialogs/help_property_page.h"

#include "dialogs/help_support.h"
#include "dialogs/resources.h"

namespace {

// A page has no standard buttons of its own: the sheet holds them.
bool NoStandardButtons(int) { return false; }

}  // namespace

// The literal 0 selects the overload with an integer template id, and delegating to it maps the
// messages just once.
HelpPropertyPage::HelpPropertyPage(CSettings* settings)
    : HelpPropertyPage(settings, 0, 0, nullptr) {}

HelpPropertyPage::HelpPropertyPage(CSettings* settings, std::string_view template_name,
                                   int caption_id, const std::uint32_t* help_ids)
    : CPropertyPage(template_name, caption_id), m_pSettings(settings), m_pHelpIds(help_ids) {
  MapHelpMessages();
}

HelpPropertyPage::HelpPropertyPage(CSettings* settings, int template_id, int caption_id,
                                   const std::uint32_t* help_ids)
    : CPropertyPage(template_id, caption_id), m_pSettings(settings), m_pHelpIds(help_ids) {
  MapHelpMessages();
}

void HelpPropertyPage::MapHelpMessages() {
  dialogs::EnterResources();
  MapMessage(ui::WM_HELP, [this](ui::WPARAM, ui::LPARAM info) {
    return ui::LRESULT{OnHelpInfo(reinterpret_cast<const ui::HELPINFO*>(info))};
  });
}

ui::BOOL HelpPropertyPage::OnHelpInfo(const ui::HELPINFO* info) {
  // With no id counted as standard, a control gets help only through a help context of its own.
  return dialogs::ShowContextHelp(*m_pSettings, info, NoStandardButtons);
}
