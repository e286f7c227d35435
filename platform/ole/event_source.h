// The firing side of a control's events: the container hands the control its sink, an automation
// object whose members are the event interface's dispids, and the control calls it synchronously.
// Arguments travel as the caller built them, so a by-reference argument lets the sink answer into
// the control's storage. Whatever the sink answers or raises is ignored: an event reports, it
// never fails the control's operation.
#pragma once

#include <initializer_list>
#include <vector>

#include "ole/dispatch.h"
#include "ole/variant.h"

namespace ole {

class EventSource {
public:
  // One sink at a time, as a control's single connection point holds; a null sink disconnects.
  void Advise(DispatchPtr sink) { sink_ = std::move(sink); }
  void Unadvise() { sink_ = DispatchPtr(); }
  bool Connected() const { return static_cast<bool>(sink_); }

  void Fire(DISPID dispid, std::initializer_list<Variant> args) const;
  void Fire(DISPID dispid, const std::vector<Variant>& args) const;

private:
  DispatchPtr sink_;
};

// What a container asks of a control to connect its sink: the control's one connection point.
// Containers that know a control only by class identifier ask the control for it.
class ConnectionPointContainer {
public:
  virtual EventSource& Events() = 0;

protected:
  ~ConnectionPointContainer() = default;
};

}  // namespace ole
