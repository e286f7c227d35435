// The navigator host's sink for the control's events: each event, by its dispatch identifier,
// goes to the host's answer of the same name. The control ignores what a sink answers or raises,
// so an id that names no live node ends the event with the automation exception and nothing else.
#pragma once

#include "ole/dispatch_object.h"

class CNavigatorHostWnd;

class CNavigatorEventSink : public ole::DispatchObject {
public:
  explicit CNavigatorEventSink(CNavigatorHostWnd& host);
  // The host is going: later events are not answered.
  void Disconnect() { host_ = nullptr; }

private:
  // Registers an event whose answer needs the host.
  template <ole::VARTYPE... params, class Answer>
  void Event(const char* name, ole::DISPID dispid, Answer answer);
  void DeclareHelpEvents();

  CNavigatorHostWnd* host_;
};
