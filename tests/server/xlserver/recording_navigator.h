// A navigator control for the host's tests, registered under the navigator's class identifier: it
// records every method the host calls, keeps the cell texts the host sends in a grid by report
// position, and in DoModal runs the test's script, which fires events as the real control does
// inside its modal loop, then answers the script's choice.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ole/class_registry.h"
#include "ole/control_site.h"
#include "ole/dispatch_object.h"
#include "ole/event_source.h"
#include "ole/safe_array.h"
#include "server/excel/navigator_control.h"
#include "ui/messages.h"
#include "ui/window_api.h"
#include "ui/wnd.h"

namespace xlserver_test {

class RecordingNavigator : public ole::DispatchObject,
                           public ole::ControlWindowSite,
                           public ole::ConnectionPointContainer {
public:
  struct Call {
    ole::DISPID dispid;
    std::vector<ole::Variant> args;  // read through references
  };
  // Runs inside DoModal, with the navigator's dialog window open; answers DoModal's result.
  using Script = std::function<std::int32_t(RecordingNavigator&)>;

  RecordingNavigator() {
    using namespace ole;
    Property("TopRow", kNavTopRow, OfType<VT_I4>, [this] { return top_row; });
    Property("LeftCol", kNavLeftCol, OfType<VT_I4>, [this] { return left_col; });
    Property("ViewportRows", kNavViewportRows, OfType<VT_I4>,
             [this] { return dialog_.m_hWnd ? viewport_rows : -1; });
    Property("ViewportCols", kNavViewportCols, OfType<VT_I4>,
             [this] { return dialog_.m_hWnd ? viewport_cols : -1; });
    Recorded<VT_I4, VT_I4>(kNavSetDrillType);
    Recorded<VT_I4, VT_I4, VT_I4, VT_I4>(kNavInitialise);
    Recorded<VT_I4, VT_I4, VT_I4, VT_I4, VT_VARIANT, VT_VARIANT, VT_VARIANT>(kNavPopulate);
    Recorded<VT_I4, VT_I4>(kNavSetReportSize);
    Recorded<VT_I4, VT_I4, VT_I4, VT_BSTR, VT_I4>(kNavRefreshNode);
    Recorded<VT_BOOL>(kNavSetDirty);
    Recorded<VT_I4, VT_I4, VT_VARIANT>(kNavDeleteNodes);
    Recorded<VT_I4>(kNavSetColWidth);
    Recorded<VT_BSTR, VT_VARIANT>(kNavSetValtraneOnWebMenu);
    Recorded<VT_BSTR, VT_VARIANT>(kNavSetBooksForPrintingMenu);
    Method("SetData", kNavSetData, Returns<VT_I4>, Params<VT_I4, VT_I4, VT_I4, VT_VARIANT>,
           [this](std::int32_t, std::int32_t top, std::int32_t left, const Variant& data) {
             return SetData(top, left, data.AsArray());
           });
    Method("ClearSheet", kNavClearSheet, Returns<VT_EMPTY>, Params<>, [this] { grid.clear(); });
    Method("GetWindow", kNavGetWindow, Returns<VT_I4>, Params<VT_I4>,
           [this](std::int32_t id) { return id == control_id_ ? DialogWindow() : 0; });
    Method("DoModal", kNavDoModal, Returns<VT_I4>, Params<>, [this] { return DoModal(); });
  }

  bool CreateControlWindow(win::HWND parent, std::string_view name, int id,
                           const ole::ControlPlace&) override {
    return window_.CreateEx({0, "ZVNavigator", std::string(name), ui::WS_CHILD, {}, parent, id});
  }
  win::HWND ControlWindow() const override { return window_.m_hWnd; }
  ole::EventSource& Events() override { return events_; }

  // Fires the event; the arguments travel as given, so references let the host answer.
  void Fire(ole::DISPID dispid, std::vector<ole::Variant> args) { events_.Fire(dispid, args); }
  // The navigator's dialog window while DoModal runs and the test lets it be found.
  win::HWND DialogWindow() const { return window_found ? dialog_.m_hWnd : win::kNoWindow; }
  // The id the host initialised the control with, passed first in events.
  std::int32_t Id() const { return control_id_; }

  std::vector<const Call*> CallsOf(ole::DISPID dispid) const {
    std::vector<const Call*> found;
    for (const Call& call : calls)
      if (call.dispid == dispid) found.push_back(&call);
    return found;
  }
  // The last report size the host set: rows, columns.
  std::pair<std::int32_t, std::int32_t> ReportSize() const {
    const auto sizes = CallsOf(kNavSetReportSize);
    if (sizes.empty()) return {-1, -1};
    return {sizes.back()->args[0].AsI4(), sizes.back()->args[1].AsI4()};
  }
  std::string Cell(std::int32_t row, std::int32_t column) const {
    const auto found = grid.find({row, column});
    return found == grid.end() ? std::string() : found->second;
  }

  std::vector<Call> calls;
  // The texts sent to the grid by (row, column).
  using Grid = std::map<std::pair<std::int32_t, std::int32_t>, std::string>;
  Grid grid;
  std::int32_t top_row = 0, left_col = 0, viewport_rows = 20, viewport_cols = 10;
  bool window_found = true;
  Script script = [](RecordingNavigator&) { return 2; };

private:
  template <ole::VARTYPE... params>
  void Recorded(ole::DISPID dispid) {
    Method(std::to_string(dispid), dispid, ole::Returns<ole::VT_EMPTY>, ole::Params<params...>,
           [this, dispid](const auto&... args) {
             Call call{dispid, {}};
             (call.args.push_back(ToVariant(args)), ...);
             if (dispid == kNavInitialise) control_id_ = call.args[0].AsI4();
             calls.push_back(std::move(call));
           });
  }
  template <class T>
  static ole::Variant ToVariant(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
      return ole::Variant::Bool(value);
    else
      return ole::Variant(value);
  }

  std::int32_t SetData(std::int32_t top, std::int32_t left, const ole::SafeArray& data) {
    std::int32_t rows = 0, columns = 0;
    data.GetUBound(1, rows);
    data.GetUBound(2, columns);
    for (std::int32_t r = 0; r <= rows; ++r)
      for (std::int32_t c = 0; c <= columns; ++c) {
        ole::Variant text;
        data.Get({r, c}, text);
        grid[{top_row + top + r, left_col + left + c}] = text.AsBStr().Text();
      }
    return (rows + 1) * (columns + 1);
  }

  std::int32_t DoModal() {
    dialog_.CreateEx({0, "#32770", "Zorvane Navigator", ui::WS_POPUP | ui::WS_VISIBLE, {}, 0, 0});
    const std::int32_t answer = script(*this);
    dialog_.DestroyWindow();
    return answer;
  }

  ui::CWnd window_;
  ui::CWnd dialog_;
  ole::EventSource events_;
  std::int32_t control_id_ = -1;
};

// Registers the recording navigator's class for the test's life; the last one made is `made`.
class RegisteredNavigator {
public:
  RegisteredNavigator() {
    ole::CoRegisterClassObject(
        NavigatorClsid(),
        [this] {
          made = ole::MakeRef<RecordingNavigator>();
          made->script = script;
          return ole::DispatchPtr(made);
        },
        ole::ClassUse::MultipleUse, cookie_);
  }
  ~RegisteredNavigator() { ole::CoRevokeClassObject(cookie_); }

  RecordingNavigator::Script script = [](RecordingNavigator&) { return 2; };
  ole::Ref<RecordingNavigator> made;

private:
  std::uint32_t cookie_ = 0;
};

}  // namespace xlserver_test
