#pragma once
// Extension modules: how a host starts one, and the one symbol a module exports.
//
// An extension is a loadable module (Name.so) with its resource bundle (Name.bundle) beside it.
// It exports one C function, its entry point:
//
//   extern "C" VELORA_EXPORT int NSExtensionMain(int argc, char** argv);
//
// which registers what the extension offers (its classes in the object runtime, its widget
// bundle or principal class with the platform layer it belongs to) and returns 0, or non-zero
// when it cannot start (its bundle is missing). An entry only registers: the host's main owns
// every process-wide setting (see imaging/Start.h). The module stays loaded for the rest of the
// process, since what it registered is referenced by objects that outlive any handle.
#include <filesystem>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace foundation {

inline constexpr const char* kExtensionEntryPoint = "NSExtensionMain";
using ExtensionEntry = int (*)(int argc, char** argv);

// Loads `module` (RTLD_NOW | RTLD_LOCAL) and runs its entry point, with the module's file name
// as its only argument. Errors name the module and what is wrong: no such file, not loadable
// (the loader's reason), not an extension (no entry point), or an entry that failed (its
// status, and where its bundle must be). Call from the thread that will run the host's main
// queue; the entry runs on it.
VELORA_EXPORT Status loadExtensionModule(const std::filesystem::path& module);

}  // namespace foundation
