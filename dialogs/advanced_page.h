// What the three tab pages of the advanced subset dialog share: each is a modeless child of the
// dialog, laid over its page frame, and passes every user action to the dialog.
#pragma once

#include <cstdint>

#include "dialogs/help_dialog.h"

class DAdvanced;

class DAdvancedPage : public HelpDialog {
public:
  DAdvancedPage(DAdvanced* owner, CSettings* settings, int template_id);

  // Makes the page's window at the frame's top left corner and loads it.
  bool Create(const ui::RECT& frame);
  virtual void SetEnabled(bool on) = 0;

protected:
  void Notify(std::int32_t code, std::int32_t a, std::int32_t b);
  void EnableItem(int id, bool on);

  DAdvanced* m_pAdvanced;
};
