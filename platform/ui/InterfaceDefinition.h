#pragma once
// The interface definition: a JSON file of a bundle from which a controller's views are made.
//
//   {"format": 1, "controller": {"class": "Name", "view": VIEW}}
//   VIEW = {"class": "UIView" | "UILabel" | "UIButton" | "UISlider" | "UIImageView" |
//           "UITableView" | "UITableViewCell" | "UIActivityIndicatorView" | a registered class,
//           "outlet": name, "frame": [x, y, w, h], "backgroundColor": "#RRGGBB[AA]" | "clear",
//           "alpha", "hidden", "opaque", "clipsToBounds", "cornerRadius", "tag",
//           "userInteractionEnabled", "autoresizing": ["flexibleWidth", "flexibleHeight",
//           "flexibleLeftMargin", ...], "contentMode": "scaleToFill" | "scaleAspectFit" |
//           "scaleAspectFill" | "center",
//           labels: "text", "textColor", "font": {"family", "size", "bold"}, "textAlignment":
//           "left" | "center" | "right", "numberOfLines";
//           buttons: "titles": {"normal" | "highlighted" | "disabled" | "selected": text},
//           "titleColor", "font", "image" (bundle image name);
//           controls: "enabled", "actions": [{"event": "touchUpInside" | "valueChanged" |
//           "touchDown", "selector": "name:"}];
//           sliders: "minimumValue", "maximumValue", "value";
//           image views: "image"; activity indicators: "animating", "hidesWhenStopped";
//           tables: "rowHeight", "sectionHeaderHeight", "sectionFooterHeight",
//           "prototypes": [VIEW with "reuseIdentifier"];
//           "subviews": [VIEW, ...]}
//
// Outlets and actions of the controller's view tree go to the controller; outlets inside a
// prototype cell go to that cell. A definition is immutable once loaded and may be
// instantiated many times (prototype cells are). Instantiation belongs to the main thread.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/Bundle.h"
#include "foundation/Export.h"
#include "foundation/Result.h"
#include "ui/View.h"

namespace ui {

class UIViewController;

// Classes the definition can name beyond the built-in ones (a module registers its own view
// and cell classes when it starts). Thread-safe.
using ViewFactory = std::function<std::shared_ptr<UIView>()>;
VELORA_EXPORT void registerViewClass(const std::string& name, ViewFactory factory);
VELORA_EXPORT std::shared_ptr<UIView> makeViewOfClass(const std::string& name);

class VELORA_EXPORT InterfaceDefinition {
 public:
  // Reads and checks the file: its JSON, its format and the shape of every view (known
  // classes, frames of four numbers, colours). Errors name the file and the view's path.
  static foundation::Result<InterfaceDefinition> loadFile(const std::filesystem::path& file,
                                                          std::shared_ptr<const foundation::Bundle> bundle);
  static foundation::Result<InterfaceDefinition> fromJson(nlohmann::json json, std::string origin,
                                                          std::shared_ptr<const foundation::Bundle> bundle);

  const std::string& controllerClass() const { return controllerClass_; }

  // Builds the controller's view tree and connects outlets and actions to `owner`. An outlet
  // or action the owner does not have is left unconnected with a diagnostic line.
  std::shared_ptr<UIView> instantiate(UIViewController& owner) const;

 private:
  nlohmann::json root_;
  std::string origin_;
  std::string controllerClass_;
  std::shared_ptr<const foundation::Bundle> bundle_;
};

}  // namespace ui
