/*
 * Turns a JSON description of a controller's views into live view trees, in two passes. Loading
 * parses the text and checks every view of the tree; only a description without a problem becomes
 * a definition, which keeps the JSON itself. Instantiating walks that JSON with a recursive
 * builder, which relies on the check and tests few shapes again. Both passes look classes up in
 * one mutex-guarded table, so a class has to be registered before a definition that names it is
 * loaded. Table prototypes are not built along with the tree: the table receives closures that
 * build a cell when called.
 */
#include "ui/InterfaceDefinition.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/ImageNamed.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
namespace {
using nlohmann::json;

// Guards the table in classes(). It is held for a lookup or an insertion, not while a factory
// runs.
foundation::Mutex gClassesMutex;
// Filled with the built-in classes on the first call. The result is a reference into shared state,
// so the caller keeps the mutex for as long as it uses the reference or an iterator from it.
std::map<std::string, ViewFactory>& classes() REQUIRES(gClassesMutex) {
  static std::map<std::string, ViewFactory> table = {
      {"UIView", [] { return std::make_shared<UIView>(); }},
      {"UILabel", [] { return std::make_shared<UILabel>(); }},
      {"UIButton", [] { return std::make_shared<UIButton>(); }},
      {"UISlider", [] { return std::make_shared<UISlider>(); }},
      {"UIImageView", [] { return std::make_shared<UIImageView>(); }},
      {"UITableView", [] { return std::make_shared<UITableView>(); }},
      {"UITableViewCell", [] { return std::make_shared<UITableViewCell>(); }},
      {"UIActivityIndicatorView", [] { return std::make_shared<UIActivityIndicatorView>(); }},
  };
  return table;
}

// This table and the four below serve both passes: the check accepts exactly their keys, and the
// builder translates with at(), which throws for a key that is not there. A name added here is
// therefore accepted and applied at once.
const std::map<std::string, UIViewAutoresizing> kAutoresizing = {
    {"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
    {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
    {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
    {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
    {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
    {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin},
};
const std::map<std::string, UIViewContentMode> kContentModes = {
    {"scaleToFill", UIViewContentMode::scaleToFill},
    {"scaleAspectFit", UIViewContentMode::scaleAspectFit},
    {"scaleAspectFill", UIViewContentMode::scaleAspectFill},
    {"center", UIViewContentMode::center},
};
const std::map<std::string, UIControlState> kStates = {
    {"normal", UIControlStateNormal},
    {"highlighted", UIControlStateHighlighted},
    {"disabled", UIControlStateDisabled},
    {"selected", UIControlStateSelected},
};
const std::map<std::string, UIControlEvents> kEvents = {
    {"touchDown", UIControlEventTouchDown},
    {"touchUpInside", UIControlEventTouchUpInside},
    {"valueChanged", UIControlEventValueChanged},
};
const std::map<std::string, NSTextAlignment> kAlignments = {
    {"left", NSTextAlignment::left}, {"center", NSTextAlignment::center}, {"right", NSTextAlignment::right}};

bool isKnownClass(const std::string& name) {
  foundation::MutexLock lock(gClassesMutex);
  return classes().count(name) > 0;
}

// Views nest at most this deep; numbers stay within this magnitude (points, seconds, values).
constexpr std::size_t kDeepestView = 64;
// The error texts below spell this limit out as 1000000, so they have to change with it.
constexpr double kLargestNumber = 1e6;

// A NaN fails both comparisons and is refused like a number out of range.
bool isNumber(const json& v) {
  if (!v.is_number()) return false;
  double n = v.get<double>();
  return n >= -kLargestNumber && n <= kLargestNumber;
}

// A whole number from `lowest` to `highest`.
bool isWholeNumber(const json& v, long lowest, long highest) {
  // A fraction is refused even when its value is whole: 3 passes, 3.0 does not.
  if (v.is_number_integer()) {
    // Values stored unsigned are compared unsigned, since 18446744073709551615 read as a signed
    // number would turn into -1 and could pass. `lowest` is not looked at here, which holds as
    // long as callers pass a `lowest` of 0 or less and a `highest` that is not negative.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest);
    auto n = v.get<std::int64_t>();
    return n >= lowest && n <= highest;
  }
  return false;
}

// The type is tested first because get<std::string>() throws on anything but a string.
bool isNamed(const json& v, const auto& table) { return v.is_string() && table.count(v.get<std::string>()) > 0; }

const char* const kNumberExpected = ": a number from -1000000 to 1000000 expected";

// Checks the fields of one view; the first problem found, if any. Subviews and prototypes
// are checked by the caller.
std::optional<std::string> checkFields(const json& v, const std::string& path) {
  if (!v.is_object()) return path + ": a view must be an object";
  // Each field is tested with contains() before it is read: operator[] on a const json has no
  // defined result for a missing key.
  if (!v.contains("class") || !v["class"].is_string()) return path + ": \"class\" is missing";
  if (!isKnownClass(v["class"].get<std::string>())) return path + ": unknown class " + v["class"].dump();
  if (v.contains("frame")) {
    const json& f = v["frame"];
    // Only the count and the range are checked, so a negative width or height passes.
    if (!f.is_array() || f.size() != 4 || !std::all_of(f.begin(), f.end(), isNumber))
      return path + ".frame: four numbers from -1000000 to 1000000 expected";
  }
  // Fields are checked whatever the class of the view: a malformed titleColor on a plain UIView is
  // an error although the builder would not use it. Keys that are not known here pass unnoticed.
  for (const char* key : {"backgroundColor", "textColor", "titleColor"})
    if (v.contains(key) && (!v[key].is_string() || !UIColor::fromString(v[key].get<std::string>())))
      return path + "." + key + ": a colour \"#RRGGBB\", \"#RRGGBBAA\", clear, white or black expected";
  for (const char* key : {"alpha", "cornerRadius", "minimumValue", "maximumValue", "value", "rowHeight",
                          "sectionHeaderHeight", "sectionFooterHeight"})
    if (v.contains(key) && !isNumber(v[key])) return path + "." + key + kNumberExpected;
  for (const char* key :
       {"hidden", "opaque", "clipsToBounds", "userInteractionEnabled", "enabled", "animating", "hidesWhenStopped"})
    if (v.contains(key) && !v[key].is_boolean()) return path + "." + key + ": true or false expected";
  // The 32-bit range lets the builder read the tag as a long on platforms where long has 32 bits
  // too.
  if (v.contains("tag") &&
      !isWholeNumber(v["tag"], std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
    return path + ".tag: a whole number expected";
  if (v.contains("numberOfLines") && !isWholeNumber(v["numberOfLines"], 0, 10000))
    return path + ".numberOfLines: a whole number from 0 to 10000 expected";
  for (const char* key : {"outlet", "text", "image", "reuseIdentifier"})
    if (v.contains(key) && !v[key].is_string()) return path + "." + key + ": a text expected";
  if (v.contains("autoresizing")) {
    if (!v["autoresizing"].is_array()) return path + ".autoresizing: a list expected";
    for (const auto& a : v["autoresizing"])
      if (!isNamed(a, kAutoresizing)) return path + ".autoresizing: unknown value " + a.dump();
  }
  if (v.contains("contentMode") && !isNamed(v["contentMode"], kContentModes))
    return path + ".contentMode: unknown value " + v["contentMode"].dump();
  if (v.contains("textAlignment") && !isNamed(v["textAlignment"], kAlignments))
    return path + ".textAlignment: unknown value " + v["textAlignment"].dump();
  if (v.contains("titles")) {
    if (!v["titles"].is_object()) return path + ".titles: an object expected";
    for (const auto& [state, title] : v["titles"].items())
      if (!kStates.count(state) || !title.is_string())
        return path + ".titles." + state + ": unknown state or not a text";
  }
  if (v.contains("actions")) {
    if (!v["actions"].is_array()) return path + ".actions: a list expected";
    for (const auto& a : v["actions"])
      if (!a.is_object() || !a.contains("selector") || !a["selector"].is_string() || !a.contains("event") ||
          !isNamed(a["event"], kEvents))
        return path + ".actions: each action needs a known \"event\" and a \"selector\"";
  }
  if (v.contains("font")) {
    const json& f = v["font"];
    // Every part of a font is optional, and an empty object is valid. The size must be above 0,
    // unlike the other numbers, which may be zero or negative.
    if (!f.is_object() || (f.contains("family") && !f["family"].is_string()) ||
        (f.contains("size") && (!isNumber(f["size"]) || f["size"].get<double>() <= 0)) ||
        (f.contains("bold") && !f["bold"].is_boolean()))
      return path + ".font: {\"family\": text, \"size\": a number above 0, \"bold\": true or false} expected";
  }
  for (const char* list : {"subviews", "prototypes"})
    if (v.contains(list) && !v[list].is_array()) return path + "." + list + ": a list expected";
  // Only the presence of the identifier is tested here. That it is a text is found when check()
  // reaches the prototype as a view of its own.
  if (v.contains("prototypes"))
    for (std::size_t i = 0; i < v["prototypes"].size(); ++i)
      if (!v["prototypes"][i].is_object() || !v["prototypes"][i].contains("reuseIdentifier"))
        return path + ".prototypes[" + std::to_string(i) + "]: \"reuseIdentifier\" is missing";
  return std::nullopt;
}

// Checks a view and every view below it, depth first in document order, without recursion;
// the first problem found, if any.
std::optional<std::string> check(const json& root, const std::string& rootPath) {
  struct Pending {
    // Points into the tree being checked, which stays unchanged while the check runs.
    const json* view;
    std::string path;
    std::size_t depth;
  };
  // The root counts as depth 1. Bounding the depth here also bounds the recursion of
  // Builder::build, which has no limit of its own.
  std::vector<Pending> pending{{&root, rootPath, 1}};
  while (!pending.empty()) {
    Pending at = std::move(pending.back());
    pending.pop_back();
    // Tested before the fields: a view at depth 64 is still checked, one at depth 65 ends the
    // check. Prototypes count as a level just as subviews do.
    if (at.depth > kDeepestView) return at.path + ": views nest more than " + std::to_string(kDeepestView) + " deep";
    if (auto problem = checkFields(*at.view, at.path)) return problem;
    // The stack gives back last what was pushed first, so prototypes are pushed before subviews
    // and each list from its end. With two subviews and one prototype the order of checking is
    // subviews[0] and all below it, subviews[1], then prototypes[0]. checkFields has already made
    // sure that both lists are arrays.
    for (const char* list : {"prototypes", "subviews"}) {
      if (!at.view->contains(list)) continue;
      const json& children = (*at.view)[list];
      // Counts down without going below zero in the body: for an empty list the test 0 > 0 fails
      // at once.
      for (std::size_t i = children.size(); i-- > 0;)
        pending.push_back({&children[i], at.path + "." + list + "[" + std::to_string(i) + "]", at.depth + 1});
    }
  }
  return std::nullopt;
}

// Dereferences without a test, so `v` must be a text that checkFields has accepted as a colour.
UIColor colour(const json& v) { return *UIColor::fromString(v.get<std::string>()); }

// Starts from the font the view already has, so {"bold": true} changes the weight and keeps family
// and size.
UIFont font(const json& v, UIFont base) {
  if (v.contains("family") && v["family"].is_string()) base.family = v["family"].get<std::string>();
  if (v.contains("size")) base.pointSize = v["size"].get<double>();
  if (v.contains("bold") && v["bold"].is_boolean()) base.bold = v["bold"].get<bool>();
  return base;
}

// Where outlets and actions of a subtree go.
struct Owner {
  // Null while a prototype cell is built, since its closure starts from an empty Owner.
  UIViewController* controller = nullptr;
  // When set, it takes the outlets in place of the controller. It does not own the cell: the
  // build() call that made the cell keeps it alive while its subviews are built.
  UIView* cell = nullptr;
};

// Holds its own copy of the origin and a share of the bundle, so that a copy of it can live on in
// a table's prototype closures after the definition is gone.
class Builder {
 public:
  Builder(const std::string& origin, std::shared_ptr<const foundation::Bundle> bundle)
      : origin_(origin), bundle_(std::move(bundle)) {}

  // `v` must have passed check(). `cellRoot` is the outermost cell around this view, null outside
  // any cell. The result is null when the class is unknown or its factory returns null.
  std::shared_ptr<UIView> build(const json& v, const Owner& owner, const std::shared_ptr<UIView>& cellRoot);

 private:
  imaging::Image image(const std::string& name) const {
    return bundle_ ? imaging::imageNamed(name, *bundle_) : imaging::imageNamed(name);
  }
  void connect(const Owner& owner, const std::string& name, const std::shared_ptr<UIView>& view) const {
    // With neither a cell nor a controller the outlet counts as not connected and is logged;
    // building goes on.
    bool done = owner.cell ? owner.cell->connectOutlet(name, view)
                           : owner.controller && owner.controller->connectOutlet(name, view);
    if (!done) foundation::Log::diagnostic(origin_ + ": outlet \"" + name + "\" is not connected");
  }

  std::string origin_;
  std::shared_ptr<const foundation::Bundle> bundle_;
};

std::shared_ptr<UIView> Builder::build(const json& v, const Owner& owner, const std::shared_ptr<UIView>& cellRoot) {
  auto view = makeViewOfClass(v["class"].get<std::string>());
  if (!view) return nullptr;
  // `inner` is the owner for the subviews. It changes only at the outermost cell: a cell nested in
  // another leaves the outlets below it with the outer one.
  Owner inner = owner;
  if (!cellRoot && std::dynamic_pointer_cast<UITableViewCell>(view)) inner.cell = view.get();
  // Passed down so that views further in know they are inside a cell.
  std::shared_ptr<UIView> root = cellRoot ? cellRoot : (inner.cell ? view : nullptr);

  if (v.contains("frame")) {
    const json& f = v["frame"];
    view->setFrame(CGRect{f[0].get<double>(), f[1].get<double>(), f[2].get<double>(), f[3].get<double>()});
  }
  if (v.contains("backgroundColor")) view->setBackgroundColor(colour(v["backgroundColor"]));
  if (v.contains("alpha")) view->setAlpha(v["alpha"].get<double>());
  if (v.value("hidden", false)) view->setHidden(true);
  if (v.contains("opaque")) view->setOpaque(v["opaque"].get<bool>());
  if (v.contains("clipsToBounds")) view->setClipsToBounds(v["clipsToBounds"].get<bool>());
  if (v.contains("cornerRadius")) view->layer()->setCornerRadius(v["cornerRadius"].get<double>());
  if (v.contains("tag")) view->setTag(v["tag"].get<long>());
  if (v.contains("userInteractionEnabled")) view->setUserInteractionEnabled(v["userInteractionEnabled"].get<bool>());
  // Repeated names do no harm, as their bits are combined with OR; an empty list sets a mask of 0.
  if (v.contains("autoresizing")) {
    UIViewAutoresizing mask = 0;
    for (const auto& a : v["autoresizing"]) mask |= kAutoresizing.at(a.get<std::string>());
    view->setAutoresizingMask(mask);
  }
  if (v.contains("contentMode")) view->setContentMode(kContentModes.at(v["contentMode"].get<std::string>()));

  // The casts go by the type of the object, not by the class name in the JSON, so a registered
  // subclass of UILabel takes the label fields as well. The same holds for the classes below.
  if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
    if (v.contains("text")) label->setText(v["text"].get<std::string>());
    if (v.contains("textColor")) label->setTextColor(colour(v["textColor"]));
    if (v.contains("font")) label->setFont(font(v["font"], label->font()));
    if (v.contains("textAlignment")) label->setTextAlignment(kAlignments.at(v["textAlignment"].get<std::string>()));
    if (v.contains("numberOfLines")) label->setNumberOfLines(v["numberOfLines"].get<int>());
  }
  if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
    if (v.contains("titles"))
      for (const auto& [state, title] : v["titles"].items())
        button->setTitle(title.get<std::string>(), kStates.at(state));
    if (v.contains("titleColor")) button->setTitleColor(colour(v["titleColor"]), UIControlStateNormal);
    if (v.contains("font")) button->setTitleFont(font(v["font"], button->titleFont()));
    if (v.contains("image")) button->setImage(image(v["image"].get<std::string>()), UIControlStateNormal);
  }
  if (auto slider = std::dynamic_pointer_cast<UISlider>(view)) {
    // The limits go in before the value, so that a value of 7 with a maximumValue of 10 is set on
    // a slider whose range has already been given.
    if (v.contains("minimumValue")) slider->setMinimumValue(v["minimumValue"].get<float>());
    if (v.contains("maximumValue")) slider->setMaximumValue(v["maximumValue"].get<float>());
    if (v.contains("value")) slider->setValue(v["value"].get<float>());
  }
  if (auto imageView = std::dynamic_pointer_cast<UIImageView>(view))
    if (v.contains("image")) imageView->setImage(image(v["image"].get<std::string>()));
  if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view)) {
    if (v.contains("hidesWhenStopped")) spinner->setHidesWhenStopped(v["hidesWhenStopped"].get<bool>());
    // One of the two is called in every case: a spinner without "animating" is stopped explicitly,
    // after hidesWhenStopped has been set.
    if (v.value("animating", false))
      spinner->startAnimating();
    else
      spinner->stopAnimating();
  }
  if (auto control = std::dynamic_pointer_cast<UIControl>(view)) {
    if (v.contains("enabled")) control->setEnabled(v["enabled"].get<bool>());
    for (const auto& a : v.value("actions", json::array())) {
      std::string selector = a["selector"].get<std::string>();
      // Actions are looked up on the controller only, and only outside cells. A control inside a
      // cell gets no target from here, just the diagnostic line.
      UIControl::Action action =
          owner.controller && !inner.cell ? owner.controller->actionForSelector(selector) : nullptr;
      if (!action) {
        foundation::Log::diagnostic(origin_ + ": action \"" + selector + "\" has no target");
        continue;
      }
      control->addTarget(selector, std::move(action), kEvents.at(a["event"].get<std::string>()));
    }
  }
  if (auto table = std::dynamic_pointer_cast<UITableView>(view)) {
    if (v.contains("rowHeight")) table->setRowHeight(v["rowHeight"].get<double>());
    if (v.contains("sectionHeaderHeight")) table->setSectionHeaderHeight(v["sectionHeaderHeight"].get<double>());
    if (v.contains("sectionFooterHeight")) table->setSectionFooterHeight(v["sectionFooterHeight"].get<double>());
    for (const auto& prototype : v.value("prototypes", json::array())) {
      // Each dequeue of an empty pool builds a fresh cell from the prototype.
      auto self = std::make_shared<Builder>(*this);
      // The closure needs a copy of its own: `prototype` belongs to a temporary list that ends
      // with this loop, while the table may call the closure much later.
      json spec = prototype;
      table->registerPrototype(prototype["reuseIdentifier"].get<std::string>(), [self, spec] {
        // The empty Owner keeps the controller's pointer out of the closure. The cell then becomes
        // the owner of its own subtree, and the cast gives null for a prototype whose class is not
        // a cell.
        auto cell = std::dynamic_pointer_cast<UITableViewCell>(self->build(spec, Owner{}, nullptr));
        // Called once the whole subtree is built, so the cell's subviews are in place and its
        // outlets have been offered to it.
        if (cell) cell->awakeFromNib();
        return cell;
      });
    }
  }
  if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(view))
    if (v.contains("reuseIdentifier")) cell->setReuseIdentifier(v["reuseIdentifier"].get<std::string>());

  // Subviews are added in list order, and one that could not be made is left out. Each child has
  // offered its own outlet before it is added here.
  for (const auto& sub : v.value("subviews", json::array()))
    if (auto child = build(sub, inner, root)) view->addSubview(child);
  // Uses `owner`, not `inner`: a cell in the controller's tree is itself an outlet of the
  // controller, while the views inside it are outlets of the cell.
  if (v.contains("outlet")) connect(owner, v["outlet"].get<std::string>(), view);
  return view;
}
}  // namespace

// A name registered twice keeps the later factory, and this can replace a built-in class too. The
// factory must not be empty, since makeViewOfClass calls it untested.
void registerViewClass(const std::string& name, ViewFactory factory) {
  foundation::MutexLock lock(gClassesMutex);
  classes()[name] = std::move(factory);
}

std::shared_ptr<UIView> makeViewOfClass(const std::string& name) {
  ViewFactory factory;
  {
    foundation::MutexLock lock(gClassesMutex);
    auto it = classes().find(name);
    if (it == classes().end()) return nullptr;
    // The factory is copied out and called after the lock is released, so it may itself register
    // or make classes, and a slow one does not hold up other threads.
    factory = it->second;
  }
  return factory();
}

foundation::Result<InterfaceDefinition> InterfaceDefinition::fromJson(
    nlohmann::json root, std::string origin, std::shared_ptr<const foundation::Bundle> bundle) {
  // The number 1 is required; the text "1" is refused.
  if (!root.is_object() || !root.contains("format") || root["format"] != 1)
    return foundation::Error{origin + ": not an interface definition of format 1"};
  if (!root.contains("controller") || !root["controller"].is_object())
    return foundation::Error{origin + ": \"controller\" is missing"};
  const json& controller = root["controller"];
  if (!controller.contains("class") || !controller["class"].is_string())
    return foundation::Error{origin + ": controller.class is missing"};
  if (!controller.contains("view")) return foundation::Error{origin + ": controller.view is missing"};
  // Problems come back with the path only; the origin is put in front here, as in "origin:
  // controller.view.subviews[2].tag: a whole number expected".
  if (auto problem = check(controller["view"], "controller.view")) return foundation::Error{origin + ": " + *problem};
  InterfaceDefinition definition;
  // Read out before `root` is moved from. The name is not looked up anywhere here, so an unknown
  // controller class is no error at this point.
  definition.controllerClass_ = controller["class"].get<std::string>();
  definition.root_ = std::move(root);
  definition.origin_ = std::move(origin);
  definition.bundle_ = std::move(bundle);
  return definition;
}

foundation::Result<InterfaceDefinition> InterfaceDefinition::loadFile(
    const std::filesystem::path& file, std::shared_ptr<const foundation::Bundle> bundle) {
  auto text = foundation::readWholeFile(file, 16 << 20);
  if (!text) return text.error();
  // The last argument turns exceptions off: bad JSON gives a discarded value, which becomes an
  // Error below.
  json root = json::parse(*text, nullptr, false);
  if (root.is_discarded()) return foundation::Error{file.string() + ": not valid JSON"};
  return fromJson(std::move(root), file.string(), std::move(bundle));
}

std::shared_ptr<UIView> InterfaceDefinition::instantiate(UIViewController& owner) const {
  Builder builder(origin_, bundle_);
  // Relies on the keys that fromJson has verified. Each call builds a fresh tree and leaves the
  // definition as it was, and the result is null when the root view's factory gives none.
  return builder.build(root_["controller"]["view"], Owner{&owner, nullptr}, nullptr);
}

}  // namespace ui
