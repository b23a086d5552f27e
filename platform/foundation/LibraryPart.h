#pragma once
// Parts of a library or a tool kept in a loadable module of their own, in the folder of the
// platform libraries (the build tree's lib/, the installed lib/velora/), so that what they link
// (libvips, libavformat, the text stack) is loaded only when a program first needs the part, not
// at every program's start. The caller loads its part once (its own std::call_once) and keeps
// it for the rest of the process.
#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

// The address of the function `entry` in the module `fileName`, found beside this library
// (libvelora_foundation.so). Loaded with RTLD_NOW | RTLD_LOCAL and never closed. Errors name the
// module and the loader's reason.
VELORA_EXPORT Result<void*> loadLibraryPart(const char* fileName, const char* entry);

}  // namespace foundation
