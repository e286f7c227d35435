// Tests only: plant a settings object in the application for the life of a guard, so code that
// reads the preferences runs without the server's start-up; and stand the program file somewhere
// a test owns, so that start-up finds its profile and the data pump's file there.
#pragma once

#include <string>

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

class ScopedProgramPath {
public:
  explicit ScopedProgramPath(std::string path) : previous_(ServerApp().program_path_) {
    ServerApp().program_path_ = std::move(path);
  }
  ~ScopedProgramPath() { ServerApp().program_path_ = previous_; }
  ScopedProgramPath(const ScopedProgramPath&) = delete;
  ScopedProgramPath& operator=(const ScopedProgramPath&) = delete;

private:
  std::string previous_;
};
