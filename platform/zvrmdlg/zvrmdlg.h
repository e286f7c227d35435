// The data server's dialog library: the connection dialogs that let the user choose a cube.
#pragma once

#include <cstdint>

#include "win/types.h"

extern "C" {

// Runs the connection dialogs modally over `parent` (through the modal answers, as the dialog
// "zvdsConnectionDialogs"). On OK the chosen connection string (a cube file path, relative ones
// taken from `start_folder`, or "ZVDSRemote;server;cube") goes into `result`, cut to no more than
// `result_size` - 1 bytes and zero-terminated; answers non-zero. Answers 0 when the user
// cancelled (`*cause` 0) or when the choice could not be given (`*cause` not 0: 1 it does not
// fit the result buffer). `flag` is passed through and has no meaning here.
std::int32_t zvdsConnectionDialogs(win::HWND parent, char* result, std::uint32_t result_size,
                                   char* start_folder, std::uint32_t folder_size,
                                   std::int32_t* cause, std::int32_t flag);

// Runs the cube-open dialog modally over `parent` (through the modal answers, as the dialog
// "zvdsOpenDialog"). `request` is a parameter block of type 9, version 1, describing the file
// groups to offer (null: none). On OK *answer points at a block of type 11, version 1: user mark
// 0, the chosen location, and two flags; it stays valid until zvdsReleaseDialogAnswer. Answers
// ZVDS_OK, ZVDS_E_CANCELLED when the user cancelled, ZVDS_E_BAD_PARAMETERS for a request of
// another type or version or one that is not a closed block, ZVDS_E_INVALID_ARGUMENT without an
// answer pointer.
std::uint16_t zvdsOpenDialog(win::HWND parent, const std::uint8_t* request,
                             const std::uint8_t** answer);

// Gives back an answer of zvdsOpenDialog; an unknown or null block is ignored.
void zvdsReleaseDialogAnswer(const std::uint8_t* answer);

}  // extern "C"
