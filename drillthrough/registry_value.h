// Reading what an outside program registered about itself, as drill-through reads it: each key
// opened for reading its values only, its unnamed value read into a 1024-byte buffer whose last
// byte is forced to zero.
#pragma once

#include <string>

#include "win/registry.h"

enum class RegistryRead { kRead, kNoKey, kNoValue };

// The unnamed value of `subkey` below the open key `root`.
RegistryRead ReadUnnamedValue(win::HKEY root, const std::string& subkey, std::string& value);

// A connection to a hive of the local computer, closed with the object; false when it failed.
class HiveConnection {
public:
  explicit HiveConnection(win::HKEY hive);
  ~HiveConnection();
  HiveConnection(const HiveConnection&) = delete;
  HiveConnection& operator=(const HiveConnection&) = delete;

  explicit operator bool() const { return key_ != nullptr; }
  win::HKEY get() const { return key_; }

private:
  win::HKEY key_ = nullptr;
};

// Whether a program file named in the registry exists.
bool ProgramFileExists(const std::string& path);
