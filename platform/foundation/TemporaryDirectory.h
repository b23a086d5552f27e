#pragma once
// The process's temporary directory: a private directory (mode 0700) made once per process
// under $TMPDIR (else /tmp) with an unguessable name, so no other user can read or replace
// what the process puts there. Thread-safe.
#include <string>

#include "foundation/Export.h"

namespace foundation {

// Its path with a trailing separator ("/tmp/velora-Ab12Cd/"). When it cannot be made, a
// diagnostic says why and the empty text comes back (writes into it then fail).
VELORA_EXPORT std::string NSTemporaryDirectory();

// Removes the directory and what it holds, if this process made it (a program's main calls it
// as it ends; a killed process leaves it to the system's cleaning of /tmp). A later
// NSTemporaryDirectory() gives the same, now missing, path. Thread-safe.
VELORA_EXPORT void removeTemporaryDirectory();

}  // namespace foundation
