// The program's class factories. Each is a namespace-scope object, made when the program loads,
// that knows its class, its versioned ProgID and how to make one object; start-up registers them
// all with the class registry (automation service) or writes their standard registration into
// the registry (the other modes). The Application object's and XLServer's are the program's two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ole/class_registry.h"
#include "server/automation/server_module.h"
#include "win/registry.h"

class COleObjectFactory {
public:
  COleObjectFactory(const ole::CLSID& clsid, std::string prog_id, SERVER_STRING_ID friendly_name,
                    ole::ClassUse use, ole::ClassFactory make);
  ~COleObjectFactory();
  COleObjectFactory(const COleObjectFactory&) = delete;
  COleObjectFactory& operator=(const COleObjectFactory&) = delete;

  const ole::CLSID& clsid() const { return clsid_; }
  const std::string& prog_id() const { return prog_id_; }

  // Every factory of the program, in the order they were made.
  static const std::vector<COleObjectFactory*>& Factories();

  // Registers every factory with the class registry as a running server; false when one fails.
  static bool RegisterAll();
  // Withdraws what RegisterAll registered.
  static void RevokeAll();
  // Writes every factory's standard registration as a local server started by `program`.
  static void UpdateRegistryAll(const std::string& program);

  // The standard registration of a class as a local automation server: the ProgID's key and its
  // "CLSID", the class's key with its "ProgID" and "LocalServer32", each a default value only.
  static bool UpdateRegistry(const ole::CLSID& clsid, const std::string& prog_id,
                             const std::string& friendly_name, const std::string& program);
  // Removes exactly what the standard registration wrote, leaving the class's own key (other
  // entries may live below it) and any key that holds something else.
  static void UnregisterServerClass(const ole::CLSID& clsid, const std::string& prog_id);

private:
  ole::CLSID clsid_;
  std::string prog_id_;
  SERVER_STRING_ID friendly_name_;
  ole::ClassUse use_;
  ole::ClassFactory make_;
  std::uint32_t cookie_ = 0;
};

// Registry helpers of the registration, all under HKEY_CLASSES_ROOT or the key given.

// Sets the default value of `path` below `root`, creating the key as needed.
bool SetKeyDefault(win::HKEY root, const std::string& path, const std::string& text);
// The default value of `path` below `root`, when the key is there and holds a text.
bool ReadKeyDefault(win::HKEY root, const std::string& path, std::string& text);
// Deletes `path` below `root` only when it holds nothing but its default value: no subkey and no
// named value. The registry's delete is not recursive, and a key someone else filled is theirs.
bool DeleteOwnKey(win::HKEY root, const std::string& path);
