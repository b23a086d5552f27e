// An interface definition file of a bundle: checked, and when accepted, built into views (with
// prototype cells dequeued) for a controller that has no outlets or actions.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "foundation/Log.h"
#include "imaging/Start.h"
#include "ui/InterfaceDefinition.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace {
void dequeueEveryPrototype(const std::shared_ptr<ui::UIView>& view, const nlohmann::json& definition) {
  if (auto table = std::dynamic_pointer_cast<ui::UITableView>(view))
    for (const auto& prototype : definition.value("prototypes", nlohmann::json::array()))
      (void)table->dequeueReusableCellWithIdentifier(prototype["reuseIdentifier"].get<std::string>());
  const auto& subviews = view->subviews();
  const auto children = definition.value("subviews", nlohmann::json::array());
  for (std::size_t i = 0; i < subviews.size() && i < children.size(); ++i)
    dequeueEveryPrototype(subviews[i], children[i]);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library, as each host's main does.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  foundation::LogCapture quiet;  // unconnected outlets are reported as diagnostics
  nlohmann::json json = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
  if (json.is_discarded()) return 0;
  nlohmann::json copy = json;
  auto definition = ui::InterfaceDefinition::fromJson(std::move(json), "fuzz.json", nullptr);
  if (!definition) {
    fuzz::require(definition.error().message.rfind("fuzz.json", 0) == 0, "an error does not name the file");
    return 0;
  }
  ui::UIViewController controller;
  auto view = definition->instantiate(controller);
  if (view) dequeueEveryPrototype(view, copy["controller"]["view"]);
  return 0;
}
