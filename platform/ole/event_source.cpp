#include "ole/event_source.h"

#include <span>

#include "ole/ole_exception.h"

namespace ole {

void EventSource::Fire(DISPID dispid, std::initializer_list<Variant> args) const {
  Fire(dispid, std::vector<Variant>(args));
}

void EventSource::Fire(DISPID dispid, const std::vector<Variant>& args) const {
  if (!sink_) return;
  // The sink may drop its own connection while handling the event.
  const DispatchPtr sink = sink_;
  ExcepInfo ignored;
  Variant result;
  try {
    sink->Invoke(dispid, DISPATCH_METHOD, std::span<const Variant>(args), &result, &ignored,
                 nullptr);
  } catch (const win::PlatformException&) {
  }
}

}  // namespace ole
