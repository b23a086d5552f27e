#pragma once
// ExtensionHost: where a loaded widget extension hands its bundle to the host. The module's
// entry point (see WidgetBundle.h) registers the bundle's body; the host, having called that
// entry point, reads it back. Both sides reach the one registry because this library is
// shared between them. Thread-safe.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Bundle.h"
#include "foundation/Export.h"
#include "widgets/Configuration.h"

namespace widgets {

struct RegisteredBundle {
  std::string name;  // the bundle type's name, for messages
  // Evaluates the bundle's body: its widgets, in order. Evaluated by the host whenever it
  // needs the declarations (after it set the system version), possibly on several threads.
  std::function<std::vector<WidgetConfiguration>()> body;
  // The extension's resources (also installed as foundation::Bundle::main()).
  std::shared_ptr<const foundation::Bundle> resources;
};

class VELORA_EXPORT ExtensionHost {
 public:
  // Replaces any bundle registered before.
  static void registerBundle(RegisteredBundle bundle);
  static std::optional<RegisteredBundle> registeredBundle();
  static void clear();
};

}  // namespace widgets
