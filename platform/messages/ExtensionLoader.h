#pragma once
// Loads a message-extension module into the host process: dlopen (RTLD_NOW | RTLD_LOCAL),
// then its entry point, which registers the principal class (see Extension.h). The module
// stays loaded for the rest of the process: objects it made may outlive any handle.
#include <filesystem>

#include "foundation/Result.h"

namespace messages {

// Errors name the module and what failed (dlopen's message, a missing entry point, an entry
// that returned non-zero or registered nothing).
foundation::Status loadExtensionModule(const std::filesystem::path& module, int argc, char** argv);

}  // namespace messages
