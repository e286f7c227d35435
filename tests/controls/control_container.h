// A container for the controls under test: a top-level window to host them and a sink that
// records every event it is fired, with a hook to answer an event as a container does (by
// calling the control back).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ole/control_site.h"
#include "ole/dispatch.h"
#include "ole/dispatch_driver.h"
#include "ole/ole_exception.h"
#include "ole/safe_array.h"
#include "ole/variant.h"
#include "ui/messages.h"
#include "ui/wnd.h"

namespace controls::testing {

// One-dimensional arrays by value, lower bound 0, as containers pass them.
inline ole::Variant Longs(const std::vector<std::int32_t>& values) {
  ole::SafeArray array(ole::VT_I4, {0, static_cast<std::uint32_t>(values.size())});
  for (std::size_t i = 0; i < values.size(); ++i)
    array.Put(static_cast<std::int32_t>(i), ole::Variant(values[i]));
  return ole::Variant(std::move(array));
}

inline ole::Variant Texts(const std::vector<std::string>& values) {
  ole::SafeArray array(ole::VT_BSTR, {0, static_cast<std::uint32_t>(values.size())});
  for (std::size_t i = 0; i < values.size(); ++i)
    array.Put(static_cast<std::int32_t>(i), ole::Variant(values[i]));
  return ole::Variant(std::move(array));
}

class RecordingSink : public ole::Dispatch {
public:
  struct Event {
    ole::DISPID dispid;
    std::vector<ole::Variant> args;  // read through references

    std::int32_t Long(std::size_t i) const { return args.at(i).AsI4(); }
  };

  ole::HRESULT GetIDsOfNames(std::string_view, ole::DISPID& dispid) override {
    dispid = ole::DISPID_UNKNOWN;
    return ole::DISP_E_UNKNOWNNAME;
  }
  ole::HRESULT Invoke(ole::DISPID dispid, std::uint16_t, std::span<const ole::Variant> args,
                      ole::Variant*, ole::ExcepInfo*, std::uint32_t*) override {
    Event event{dispid, {}};
    for (const ole::Variant& arg : args) {
      ole::Variant copy;
      arg.CopyInd(copy);
      event.args.push_back(std::move(copy));
    }
    events.push_back(event);
    if (on_event) on_event(event);
    return ole::S_OK;
  }

  std::vector<ole::DISPID> Dispids() const {
    std::vector<ole::DISPID> dispids;
    for (const Event& event : events) dispids.push_back(event.dispid);
    return dispids;
  }

  std::vector<Event> events;
  std::function<void(const Event&)> on_event;
};

class ContainerWindow : public ui::CWnd {
public:
  ContainerWindow() {
    CreateEx({0,
              "#32770",
              "Container",
              ui::WS_POPUP | ui::WS_VISIBLE,
              {100, 100, 900, 500},
              ui::kNoWindow,
              0});
  }
};

// Creates the control of the class as a child of the container, connected to the sink.
template <class Control>
ole::Ref<Control> CreateHosted(const ole::CLSID& clsid, const ContainerWindow& container,
                               const char* name, int id, ole::ControlPlace place,
                               const ole::Ref<RecordingSink>& sink) {
  ole::DispatchPtr object;
  if (ole::CreateControl(clsid, container.m_hWnd, name, id, place, object) != ole::S_OK) return {};
  auto control = ole::QueryInterface<Control>(object);
  control->Events().Advise(ole::DispatchPtr(sink));
  return control;
}

}  // namespace controls::testing
