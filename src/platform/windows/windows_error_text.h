// The system's words for a Windows error code, shared by the platform's
// output and the programs' own Windows pieces.
#ifndef ANGLES_PLATFORM_WINDOWS_ERROR_TEXT_H
#define ANGLES_PLATFORM_WINDOWS_ERROR_TEXT_H

#include <windows.h>

#include <string>

namespace angles::platform {

// The message without its closing period and line end; "error N" where the
// system has none.
std::string errorText(DWORD error);

}  // namespace angles::platform

#endif  // ANGLES_PLATFORM_WINDOWS_ERROR_TEXT_H
