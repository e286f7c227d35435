// Tests only: plants a settings object in the application for the life of the guard, so code
// that reads the preferences runs without the server's start-up.
#pragma once

#include "server/automation/zvxlsrv_app.h"

class ScopedServerSettings {
public:
  explicit ScopedServerSettings(CSettings* settings) : previous_(ServerApp().settings_) {
    ServerApp().settings_ = settings;
  }
  ~ScopedServerSettings() { ServerApp().settings_ = previous_; }
  ScopedServerSettings(const ScopedServerSettings&) = delete;
  ScopedServerSettings& operator=(const ScopedServerSettings&) = delete;

private:
  CSettings* previous_;
};
