#pragma once
// Parts of a library kept in a loadable module of their own, beside the library's file, so that
// what they link (libvips, libavformat) is loaded only when a program first needs the part, not
// at every program's start. The library loads the part once (its own std::call_once) and keeps
// it for the rest of the process.
#include "foundation/Result.h"

namespace foundation {

// The address of the function `entry` in the module `fileName`, found in the folder of the
// shared object that holds `anchor` (an address inside the calling library). Loaded with
// RTLD_NOW | RTLD_LOCAL and never closed. Errors name the module and the loader's reason.
Result<void*> loadLibraryPart(const void* anchor, const char* fileName, const char* entry);

}  // namespace foundation
