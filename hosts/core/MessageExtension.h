#pragma once
// Starting a message extension in this process, the way the messaging host does: load the
// module and run its entry point (foundation/ExtensionModule.h), which registers its principal
// class; messages::makePrincipalViewController then makes its controllers.
#include <filesystem>

#include "foundation/Result.h"

namespace hostcore {

// What a host of a message extension starts from its main, once, after reading its command line
// and before anything uses them: the image library (with its default options), then the camera
// stack. The error is the first part's that did not start.
foundation::Status startMessageHostPlatform();

// Errors name the module and what is wrong: no such file, not loadable, not an extension, a
// failed start, or no principal class registered. REQUIRES: the thread that runs the main queue.
foundation::Status startMessageExtension(const std::filesystem::path& module);

}  // namespace hostcore
