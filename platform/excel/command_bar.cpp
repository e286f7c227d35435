/*
 * Models bars, their controls and the collection object scripts use to reach them. A bar owns its
 * controls and a popup control owns its bar, while the links upward are plain pointers; Delete and
 * Detach therefore call each other down the tree to clear those pointers before an owner goes
 * away. App walks the same links upward, and null from it marks a dead object. Opening or choosing
 * a control ends in RunAction, which hands its macro to the application.
 */
#include "excel/arguments.h"
#include "excel/command_bar.h"

#include <algorithm>
#include <utility>

#include "excel/application.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"

namespace excel {

using namespace ole;

CommandBar::CommandBar(Application& app, std::string name)
    : CommandBar(app.GetVersion(), std::move(name)) {
  app_ = &app;
}

// The popup owns this bar, so it is kept as a plain pointer; a counted one would make a cycle that
// never frees either.
CommandBar::CommandBar(CommandBarControl& popup) : CommandBar(popup.GetVersion(), "") {
  popup_ = &popup;
}

CommandBar::CommandBar(Version version, std::string name)
    : ExcelObject("CommandBar", version), name_(std::move(name)) {
  // Each read makes a new collection object, which holds a counted reference to the bar.
  ObjectProperty("Controls", dispid::kBarControls,
                 [this] { return DispatchPtr(MakeRef<CommandBarControls>(*this)); });
  // Type, tag and the recursive flag decide the search; the second and fourth arguments are
  // accepted and ignored.
  ObjectMethod("FindControl", dispid::kBarFindControl,
               Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
               [this](const Variant& type, const Variant&, const Variant& tag, const Variant&,
                      const Variant& recursive) {
                 return FindControl(type, tag, FlagArg(recursive, false));
               });
  Optional(dispid::kBarFindControl, 5);
  // A popup's bar is on no list of the application: its index is 0.
  Property("Index", dispid::kBarIndex, OfType<VT_I4>,
           [this] { return app_ ? app_->CommandBarIndex(*this) : 0; });
  ObjectProperty("Parent", dispid::kBarParent, [this] {
    return popup_ ? DispatchPtr(popup_) : DispatchPtr(app_);
  });
}

// Controls may outlive the bar through references held elsewhere; Delete clears their pointer to
// it.
CommandBar::~CommandBar() { Delete(); }

Application* CommandBar::App() const {
  if (deleted_) return nullptr;
  return popup_ ? popup_->App() : app_;
}

Ref<CommandBarControl> CommandBar::AddControl(std::int32_t type, std::string parameter,
                                              std::int32_t before) {
  auto control = MakeRef<CommandBarControl>(*this, type, std::move(parameter));
  const auto count = static_cast<std::int32_t>(controls_.size());
  // The position counts from 1. With three controls, 2 puts the new one second, while 0, 4 or a
  // negative number appends it.
  const auto at = before >= 1 && before <= count ? controls_.begin() + (before - 1)
                                                 : controls_.end();
  controls_.insert(at, control);
  return control;
}

void CommandBar::RemoveControl(CommandBarControl& control) {
  // The list may hold the last reference, and erasing it would destroy the control before Detach
  // runs.
  const Ref<CommandBarControl> keep(&control);
  std::erase_if(controls_, [&](const auto& known) { return known.Get() == &control; });
  control.Detach();
}

// Counts from 1; 0 means that the control is not on this bar.
std::int32_t CommandBar::IndexOf(const CommandBarControl& control) const {
  const auto it = std::find_if(controls_.begin(), controls_.end(),
                               [&](const auto& known) { return known.Get() == &control; });
  return it == controls_.end() ? 0 : static_cast<std::int32_t>(it - controls_.begin()) + 1;
}

void CommandBar::Delete() {
  deleted_ = true;
  app_ = nullptr;
  popup_ = nullptr;
  // The list is emptied before the controls are detached, so a second call, such as the
  // destructor's, finds nothing left to do. Detaching a popup deletes its own bar in turn.
  for (const auto& control : std::exchange(controls_, {})) control->Detach();
}

// Searches depth first in bar order: a control is tested before those inside its popup, and the
// first match wins. Type 0 or a missing type matches each control, as does a missing tag; a tag
// given as "" matches only controls without one. The result is a null pointer when nothing fits.
DispatchPtr CommandBar::FindControl(const Variant& type, const Variant& tag,
                                    bool recursive) const {
  const std::int32_t wanted_type = NumberArg(type, 0);
  const std::string wanted_tag = TextArg(tag, "");
  for (const auto& control : controls_) {
    if ((wanted_type == 0 || control->Type() == wanted_type) &&
        (tag.IsMissing() || control->Tag() == wanted_tag)) {
      return DispatchPtr(control);
    }
    if (recursive && control->PopupBar()) {
      if (auto found = control->PopupBar()->FindControl(type, tag, true)) return found;
    }
  }
  return DispatchPtr();
}

// The counted reference keeps the bar object alive while a script holds the collection. After the
// bar is deleted its list is empty and App returns null.
CommandBarControls::CommandBarControls(CommandBar& bar)
    : ExcelObject("CommandBarControls", bar.GetVersion()), bar_(&bar) {
  ObjectMethod("Add", dispid::kControlsAdd,
               Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
               [this](const Variant& type, const Variant&, const Variant& parameter,
                      const Variant& before, const Variant&) {
                 return DispatchPtr(bar_->AddControl(NumberArg(type, msoControlButton),
                                                     TextArg(parameter, ""),
                                                     NumberArg(before, 0)));
               });
  Optional(dispid::kControlsAdd, 5);
  Property("Count", dispid::kControlsCount, OfType<VT_I4>,
           [this] { return static_cast<std::int32_t>(bar_->Controls().size()); });
  ObjectMethod("Item", dispid::kControlsItem, Params<VT_I4>, [this](std::int32_t index) {
    // Item counts from 1, so index 0 is refused and 1 reads the list's element 0.
    if (index < 1 || index > static_cast<std::int32_t>(bar_->Controls().size())) {
      Raise("No control at " + std::to_string(index) + ".");
    }
    return DispatchPtr(bar_->Controls()[index - 1]);
  });
}

CommandBarControl::CommandBarControl(CommandBar& bar, std::int32_t type, std::string parameter)
    : ExcelObject("CommandBarControl", bar.GetVersion()),
      bar_(&bar),
      type_(type),
      parameter_(std::move(parameter)) {
  // Must come before ShareMembers: whether there is a popup bar selects the shared list and
  // decides whether ListMembers adds Controls. The new bar takes only the version and the address
  // from this unfinished control.
  if (type_ == msoControlPopup) popup_bar_ = MakeRef<CommandBar>(*this);
  // Controls are made by the thousand (an entry for each category a filter popup lists): their
  // members are listed once for each version, buttons and popups apart.
  static SharedMembers members_of[3][2];
  // Versions are numbered from kExcel95 as 0, and the result must stay below the array's 3.
  const auto version =
      static_cast<std::size_t>(GetVersion()) - static_cast<std::size_t>(Version::kExcel95);
  ShareMembers(members_of[version][popup_bar_ ? 1 : 0], [this] { ListMembers(); });
}

// The list made for one control serves others of the same version and kind, so no handler here may
// capture this; OnSelf passes in the control that is being called. What is listed may depend only
// on what selects the list, the version and the presence of a popup bar.
void CommandBarControl::ListMembers() {
  using Self = CommandBarControl;
  FlagProperty("BeginGroup", dispid::kControlBeginGroup, &Self::begin_group_);
  TextProperty("Caption", dispid::kControlCaption, &Self::caption_);
  Method("Delete", dispid::kControlDelete, Returns<VT_EMPTY>, Params<VT_VARIANT>,
         OnSelf<Self>([](Self& self, const Variant&) { self.bar_->RemoveControl(self); }));
  Optional(dispid::kControlDelete, 1);
  TextProperty("DescriptionText", dispid::kControlDescriptionText, &Self::description_);
  FlagProperty("Enabled", dispid::kControlEnabled, &Self::enabled_);
  Property("Index", dispid::kControlIndex, OfType<VT_I4>,
           OnSelf<Self>([](Self& self) { return self.bar_->IndexOf(self); }));
  TextProperty("OnAction", dispid::kControlOnAction, &Self::on_action_);
  ObjectProperty("Parent", dispid::kControlParent,
                 OnSelf<Self>([](Self& self) { return DispatchPtr(self.bar_); }));
  TextProperty("Tag", dispid::kControlTag, &Self::tag_);
  if (popup_bar_) {
    ObjectProperty("Controls", dispid::kPopupControls, OnSelf<Self>([](Self& self) {
                     return DispatchPtr(MakeRef<CommandBarControls>(*self.popup_bar_));
                   }));
  }
}

// A popup's bar can outlive it through a collection that a script still holds, so its pointer back
// to this control has to be cleared.
CommandBarControl::~CommandBarControl() { Detach(); }

Application* CommandBarControl::App() const { return bar_ ? bar_->App() : nullptr; }

// Clearing bar_ is what makes App return null. The popup bar is deleted but not released, so
// PopupBar still returns it, without controls.
void CommandBarControl::Detach() {
  bar_ = nullptr;
  if (popup_bar_) popup_bar_->Delete();
}

void CommandBarControl::Open() { RunAction(msoControlPopup); }

void CommandBarControl::Choose() { RunAction(msoControlButton); }

// The checks run in order: a deleted control raises, then one of the wrong type, and only then
// does a disabled control or one without a macro return silently. Choose on a disabled popup
// therefore still raises.
void CommandBarControl::RunAction(std::int32_t expected_type) {
  Application* app = App();
  if (!app) Raise("The object has been deleted.");
  if (type_ != expected_type) {
    Raise(expected_type == msoControlPopup ? "Only a popup can be opened."
                                           : "Only a button can be chosen.");
  }
  if (!enabled_ || on_action_.empty()) return;
  // The macro may delete the control (a chosen entry's popup is rebuilt): it lives until the end.
  const Ref<CommandBarControl> keep(this);
  app->RunMacro(on_action_, *this);
}

// The handlers capture the pointer to member, which names a field and not an object, so they suit
// the shared member lists.
void CommandBarControl::TextProperty(std::string name, DISPID dispid,
                                     std::string CommandBarControl::*field) {
  Property(
      std::move(name), dispid, OfType<VT_BSTR>,
      OnSelf<CommandBarControl>([field](CommandBarControl& self) { return BStr(self.*field); }),
      OnSelf<CommandBarControl>(
          [field](CommandBarControl& self, const BStr& text) { self.*field = text.Text(); }));
}

void CommandBarControl::FlagProperty(std::string name, DISPID dispid,
                                     bool CommandBarControl::*field) {
  Property(
      std::move(name), dispid, OfType<VT_BOOL>,
      OnSelf<CommandBarControl>([field](CommandBarControl& self) { return self.*field; }),
      OnSelf<CommandBarControl>([field](CommandBarControl& self, bool on) { self.*field = on; }));
}

}  // namespace excel
