// The server's registration in HKEY_CLASSES_ROOT: its two automation classes (the Application
// object and XLServer) and the data pump, the in-process server beside the program that the
// add-in creates and hands to the Application object.
#pragma once

#include <string>

#include "ole/guid.h"

class CServerSettings;

inline constexpr const char* kPumpProgId = "ValtraneZVXLDataPump.DataPump";
inline constexpr const char* kPumpVersionedProgId = "ValtraneZVXLDataPump.DataPump.Mvr1";
inline constexpr const char* kApplicationProgId = "ValtraneZVXLSrv.Application";
inline constexpr const char* kApplicationVersionedProgId = "ValtraneZVXLSrv.Application.Mvr1";
inline constexpr const char* kXLServerProgId = "ValtraneZVXLSrv.XLServer";
inline constexpr const char* kXLServerVersionedProgId = "ValtraneZVXLSrv.XLServer.Mvr1";
// The data pump's file, in the program's folder.
inline constexpr const char* kPumpFileName = "ZVXDPmp.DLL";

const ole::CLSID& PumpClsid();
const ole::CLSID& ApplicationClsid();
const ole::CLSID& XLServerClsid();

// Writes the server's own keys and the data pump's, after the class factories' standard
// registration. A step that fails shows its message and ends the procedure; what was written
// before stays. `program_folder` holds the data pump's file.
void RegisterServer(const std::string& program_folder);

// Removes the user's preferences, then exactly what registration wrote; reports nothing.
void UnregisterServer(CServerSettings& settings);
