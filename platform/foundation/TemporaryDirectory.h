#pragma once
// The process's temporary directory: a private directory (mode 0700) made once per process
// under $TMPDIR (else /tmp) with an unguessable name, so no other user can read or replace
// what the process puts there. Thread-safe.
#include <string>

namespace foundation {

// Its path with a trailing separator ("/tmp/velora-Ab12Cd/"). When it cannot be made, a
// diagnostic says why and the empty text comes back (writes into it then fail).
std::string NSTemporaryDirectory();

}  // namespace foundation
