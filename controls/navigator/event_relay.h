// A sink for a hosted control's events that hands each to a function of its host. The host owns
// the control and the relay; it cuts the relay off before it goes, since the control may still
// hold the sink.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "ole/dispatch.h"
#include "ole/variant.h"

class EventRelay : public ole::Dispatch {
public:
  using Handler = std::function<void(ole::DISPID, std::span<const ole::Variant>)>;
  explicit EventRelay(Handler handler) : handler_(std::move(handler)) {}
  void Disconnect() { handler_ = nullptr; }

  ole::HRESULT GetIDsOfNames(std::string_view, ole::DISPID& dispid) override {
    dispid = ole::DISPID_UNKNOWN;
    return ole::DISP_E_UNKNOWNNAME;
  }
  ole::HRESULT Invoke(ole::DISPID dispid, std::uint16_t, std::span<const ole::Variant> args,
                      ole::Variant*, ole::ExcepInfo*, std::uint32_t*) override {
    if (handler_) {
      const Handler keep = handler_;  // the handler may disconnect the relay
      keep(dispid, args);
    }
    return ole::S_OK;
  }

private:
  Handler handler_;
};
