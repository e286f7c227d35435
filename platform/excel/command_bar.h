// Command bars of Excel 97 and 2000: a bar holds controls; a popup control holds a bar of its
// own, whose Parent is the popup. A deleted bar or control raises on every member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "excel/excel_object.h"
#include "ole/ref.h"

namespace excel {

class CommandBarControl;

class CommandBar : public ExcelObject {
public:
  // A bar of the application, or the bar of a popup control.
  CommandBar(Application& app, std::string name);
  explicit CommandBar(CommandBarControl& popup);
  ~CommandBar() override;

  Application* App() const override;
  const std::string& Name() const { return name_; }
  const std::vector<ole::Ref<CommandBarControl>>& Controls() const { return controls_; }

  ole::Ref<CommandBarControl> AddControl(std::int32_t type, std::string parameter,
                                         std::int32_t before);
  void RemoveControl(CommandBarControl& control);
  std::int32_t IndexOf(const CommandBarControl& control) const;
  // Leaves the bar and its controls dead.
  void Delete();

private:
  CommandBar(Version version, std::string name);
  ole::DispatchPtr FindControl(const ole::Variant& type, const ole::Variant& tag,
                               bool recursive) const;

  Application* app_ = nullptr;
  CommandBarControl* popup_ = nullptr;
  bool deleted_ = false;
  std::string name_;
  std::vector<ole::Ref<CommandBarControl>> controls_;
};

// The Controls collection of a bar.
class CommandBarControls : public ExcelObject {
public:
  explicit CommandBarControls(CommandBar& bar);

  Application* App() const override { return bar_->App(); }

private:
  ole::Ref<CommandBar> bar_;
};

class CommandBarControl : public ExcelObject {
public:
  CommandBarControl(CommandBar& bar, std::int32_t type, std::string parameter);
  ~CommandBarControl() override;

  Application* App() const override;
  std::int32_t Type() const { return type_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Tag() const { return tag_; }
  const std::string& Parameter() const { return parameter_; }
  const std::string& OnAction() const { return on_action_; }
  const std::string& DescriptionText() const { return description_; }
  bool Enabled() const { return enabled_; }
  bool BeginGroup() const { return begin_group_; }
  // The popup's own bar; null for a button.
  CommandBar* PopupBar() const { return popup_bar_.Get(); }

  // Leaves the control (and its popup bar) dead.
  void Detach();

  // What a person does on the bar: opening a popup or choosing a button runs the control's
  // OnAction macro, if it names one. A disabled control does nothing; one that is gone raises.
  void Open();
  void Choose();

private:
  void ListMembers();
  void RunAction(std::int32_t expected_type);
  void TextProperty(std::string name, ole::DISPID dispid, std::string CommandBarControl::*field);
  void FlagProperty(std::string name, ole::DISPID dispid, bool CommandBarControl::*field);

  CommandBar* bar_;
  std::int32_t type_;
  std::string caption_;
  std::string tag_;
  std::string parameter_;
  std::string on_action_;
  std::string description_;
  bool enabled_ = true;
  bool begin_group_ = false;
  ole::Ref<CommandBar> popup_bar_;
};

}  // namespace excel
