/*
 * Starts a widget bundle: its resources are found first and made the main bundle, and only then is
 * it registered with the host, so a failed start registers nothing.
 */
#include "widgets/WidgetBundle.h"

#include "foundation/Log.h"

namespace widgets {

int WidgetBundle::start(std::string name, std::function<std::vector<WidgetConfiguration>()> body,
                        const void* moduleAnchor) {
  auto resources = foundation::Bundle::besideModule(moduleAnchor);
  if (!resources) return 1;  // besideModule said which directory is missing
  foundation::Bundle::setMain(resources);
  ExtensionHost::registerBundle(RegisteredBundle{std::move(name), std::move(body), std::move(resources)});
  return 0;
}

}  // namespace widgets
