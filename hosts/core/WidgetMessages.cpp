/*
 * Converts requests and replies between typed values and JSON in both directions, and reports to
 * JSON only. Encoders build the JSON straight from the structs. Decoders read through Fields,
 * which records the first problem and hands back defaults, so a decoder can run on to its end
 * before finished turns that problem into an Error. Readers of nested objects share the outermost
 * reader's problem, so one check at the end covers every depth. A field added to a message struct
 * must be added to both its encoder and its decoder, or it is lost on the way.
 */
#include "WidgetMessages.h"

#include <cmath>
#include <limits>

#include "foundation/Date.h"

namespace hostcore {

using foundation::Error;
using nlohmann::json;

namespace {

// Reads the fields of one JSON object, each checked for its type; the first problem is kept
// and named with the field's path, and later reads give defaults.
class Fields {
 public:
  // The path is a prefix put directly before field names, so a nested one must end in a dot:
  // "entries[2]." and "width" give "entries[2].width". The object is held by reference and must
  // outlive the reader.
  Fields(const json& object, std::string path) : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) fail(path_.empty() ? "the message is not a JSON object" : path_ + " is not an object");
  }
  // For a nested object: problems go to the outer reader's slot, which must outlive this reader. A
  // problem kept only here would be lost when the loop moves to its next item.
  Fields(const json& object, std::string path, std::optional<std::string>* problem)
      : object_(object), path_(std::move(path)), shared_(problem) {
    if (!object_.is_object()) fail(path_ + " is not an object");
  }

  bool has(const char* name) const { return object_.is_object() && object_.contains(name); }

  // A missing field gives the fallback silently unless it is required; a field of the wrong type,
  // null included, is recorded as a problem as well.
  std::string text(const char* name, const std::string& fallback = {}, bool required = false) {
    const json* value = find(name, required);
    if (!value) return fallback;
    if (!value->is_string()) return wrong(name, "a string"), fallback;
    return value->get<std::string>();
  }
  // Missing and null both mean no value, matching the null that the encoder writes for an empty
  // optional.
  std::optional<std::string> optionalText(const char* name) {
    const json* value = find(name, false);
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_string()) return wrong(name, "a string or null"), std::nullopt;
    return value->get<std::string>();
  }
  // Integers are accepted too, so 2 and 2.0 both read as 2. Infinity and NaN, which a json value
  // built in memory can hold, are refused.
  double number(const char* name, double fallback = 0, bool required = false) {
    const json* value = find(name, required);
    if (!value) return fallback;
    if (!value->is_number()) return wrong(name, "a number"), fallback;
    double number = value->get<double>();
    if (!std::isfinite(number)) return wrong(name, "a finite number"), fallback;
    return number;
  }
  int integer(const char* name, int fallback = 0, bool required = false) {
    const json* value = find(name, required);
    if (!value) return fallback;
    // The range is tested in 64 bits because get<int> would narrow silently: 2147483648 is refused
    // here. An unsigned value too large for long long turns negative and fails the first test, as
    // 18446744073709551615 becomes -1. A float such as 2.0 is not an integer and is refused as
    // well.
    if (!value->is_number_integer() || value->get<long long>() < 0 ||
        value->get<long long>() > std::numeric_limits<int>::max())
      return wrong(name, "a whole number from 0"), fallback;
    return value->get<int>();
  }
  // All or nothing: one bad item gives an empty list and a recorded problem. Both limits are
  // inclusive, and the count is checked before anything is copied.
  std::vector<std::string> texts(const char* name, std::size_t most, std::size_t longest) {
    const json* value = find(name, false);
    if (!value) return {};
    if (!value->is_array()) return wrong(name, "an array of strings"), std::vector<std::string>{};
    if (value->size() > most)
      return wrong(name, "at most " + std::to_string(most) + " items"), std::vector<std::string>{};
    std::vector<std::string> items;
    for (const auto& item : *value) {
      if (!item.is_string()) return wrong(name, "an array of strings"), std::vector<std::string>{};
      if (item.get_ref<const std::string&>().size() > longest) {
        fail(path_ + name + ": an item of " + std::to_string(item.get_ref<const std::string&>().size()) +
             " bytes is longer than the " + std::to_string(longest) + " allowed");
        return {};
      }
      items.push_back(item.get<std::string>());
    }
    return items;
  }
  // The array `name` (empty when missing or wrong).
  const json& array(const char* name) {
    // Static because a reference is returned; a local would be gone by then. In the other case the
    // reference points into the message being decoded, which must stay alive while it is used.
    static const json empty = json::array();
    const json* value = find(name, false);
    if (!value) return empty;
    if (!value->is_array()) return wrong(name, "an array"), empty;
    return *value;
  }
  // No type check: a field holding JSON null still gives a non-null pointer, so callers that allow
  // null must test for it.
  const json* raw(const char* name) { return find(name, false); }
  std::string where(const char* name) const { return path_ + name; }

  void fail(std::string problem) {
    // Later problems are dropped, since they may only follow from the defaults that the first one
    // caused.
    auto& kept = shared_ ? *shared_ : problem_;
    if (!kept) kept = std::move(problem);
  }
  const std::optional<std::string>& problem() const { return shared_ ? *shared_ : problem_; }
  // Hands on the outermost slot rather than this reader's own, so a reader two levels down still
  // reports to the top.
  std::optional<std::string>* sharedProblem() { return shared_ ? shared_ : &problem_; }

 private:
  const json* find(const char* name, bool required) {
    // Nothing is recorded here because the constructor has already reported an object of the wrong
    // type.
    if (!object_.is_object()) return nullptr;
    auto found = object_.find(name);
    if (found == object_.end()) {
      if (required) fail("the field \"" + path_ + name + "\" is missing");
      return nullptr;
    }
    return &*found;
  }
  // For a slot of -1 this gives: the field "slot" must be a whole number from 0, not the number
  // -1. Call it only after find has returned the field, because found uses at(), which throws on a
  // missing name.
  void wrong(const char* name, const std::string& expected) {
    fail("the field \"" + path_ + name + "\" must be " + expected + ", not " + found(name));
  }
  std::string found(const char* name) const {
    const json& value = object_.at(name);
    // A string's content is left out, as it may be long; a number is shown, since its value may be
    // what is wrong.
    return value.is_string() ? "a string" : value.is_number() ? "the number " + value.dump() : value.type_name();
  }

  const json& object_;
  std::string path_;
  std::optional<std::string> problem_;
  std::optional<std::string>* shared_ = nullptr;
};

// Call this after the last read: a value filled with defaults after a problem is dropped here and
// the problem returned in its place.
template <class T>
foundation::Result<T> finished(const Fields& fields, T value) {
  if (fields.problem()) return Error{*fields.problem()};
  return value;
}

WidgetAsk readAsk(Fields& fields) {
  WidgetAsk ask;
  ask.kind = fields.text("kind", "", true);
  ask.family = fields.text("family", "", true);
  ask.request = fields.text("request", "timeline");
  // Read without limits so that checkAsk, which has its own messages for too many or too long
  // parameters, is the one to judge them.
  ask.parameters =
      fields.texts("parameters", std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max());
  if (!fields.problem())
    if (auto checked = checkAsk(ask); !checked) fields.fail(checked.error().message);
  return ask;
}

json askJson(const DrawRequest& request) {
  json message = {{"op", request.redraw ? "redraw" : "request"},
                  {"slot", request.slot},
                  {"scale", request.scale},
                  {"appearance", request.dark ? "dark" : "light"}};
  // A redraw without an ask leaves these keys out, and decodeRequest takes the absence of "kind"
  // to mean that there is none.
  if (request.ask) {
    message["kind"] = request.ask->kind;
    message["family"] = request.ask->family;
    message["request"] = request.ask->request;
    message["parameters"] = request.ask->parameters;
  }
  return message;
}

json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

// No policy becomes null, and a date is written only for "after"; a date set beside atEnd does not
// survive the trip.
json policyJson(const std::optional<ReloadPolicy>& policy) {
  if (!policy) return nullptr;
  if (policy->atEnd) return {{"kind", "atEnd"}};
  return {{"kind", "after"}, {"date", policy->date}};
}

std::optional<ReloadPolicy> readPolicy(Fields& outer) {
  const json* value = outer.raw("policy");
  if (!value || value->is_null()) return std::nullopt;
  // The trailing dot makes a missing date read as "policy.date" in the error.
  Fields fields(*value, outer.where("policy") + ".", outer.sharedProblem());
  std::string kind = fields.text("kind", "atEnd", true);
  if (kind != "atEnd" && kind != "after") fields.fail("the policy kind \"" + kind + "\" is not atEnd or after");
  // The date is required for "after" but not looked at for "atEnd", where it becomes 0. An unknown
  // kind has been recorded by now, so the value built from it never leaves the decoder.
  return ReloadPolicy{kind == "atEnd", kind == "after" ? fields.number("date", 0, true) : 0};
}

json encodeWidgets(const WidgetList& list) {
  json widgets = json::array();
  for (const auto& widget : list.widgets) {
    json parameters = json::array();
    for (const auto& parameter : widget.parameters) {
      json item = {{"name", parameter.name}, {"kind", parameter.kind}, {"default", parameter.initial}};
      // Title and range are written only when set, and decodeWidgets reads their absence as empty.
      // The range tests ask whether a value is present, so a minimum of 0 is written.
      if (!parameter.title.empty()) item["title"] = parameter.title;
      if (parameter.minimum) item["minimum"] = *parameter.minimum;
      if (parameter.maximum) item["maximum"] = *parameter.maximum;
      parameters.push_back(item);
    }
    widgets.push_back({{"kind", widget.kind},
                       {"displayName", widget.displayName},
                       {"description", widget.description},
                       {"families", widget.families},
                       {"intent", optionalText(widget.intent)},
                       {"parameters", parameters}});
  }
  return {{"op", "widgets"}, {"widgets", widgets}};
}

WidgetList decodeWidgets(Fields& message) {
  WidgetList list;
  const json& widgets = message.array("widgets");
  for (std::size_t index = 0; index < widgets.size(); ++index) {
    // The index goes into the path, so an error can point at one item, such as "widgets[0].kind".
    Fields item(widgets[index], "widgets[" + std::to_string(index) + "].", message.sharedProblem());
    WidgetKind widget;
    widget.kind = item.text("kind", "", true);
    widget.displayName = item.text("displayName");
    widget.description = item.text("description");
    widget.families = item.texts("families", 64, 256);
    widget.intent = item.optionalText("intent");
    const json& parameters = item.array("parameters");
    for (std::size_t p = 0; p < parameters.size(); ++p) {
      // Extends the path by one level: where gives "widgets[0].parameters", and the second
      // parameter's name becomes "widgets[0].parameters[1].name".
      Fields parameter(parameters[p], item.where("parameters") + "[" + std::to_string(p) + "].", item.sharedProblem());
      const json* initial = parameter.raw("default");
      // The values are positional and must follow the member order of IntentParameter. Braces
      // evaluate them left to right, so a problem with the name is reported before one with the
      // kind.
      IntentParameter read{parameter.text("name", "", true),
                           parameter.text("kind", "string"),
                           initial ? *initial : json(),
                           parameter.text("title"),
                           std::nullopt,
                           std::nullopt};
      // The presence test keeps an undeclared bound apart from one of 0. A bound that is present
      // but null is refused by number.
      if (parameter.raw("minimum")) read.minimum = parameter.number("minimum");
      if (parameter.raw("maximum")) read.maximum = parameter.number("maximum");
      widget.parameters.push_back(std::move(read));
    }
    list.widgets.push_back(std::move(widget));
  }
  return list;
}

// Entry order matters: the pixels are not in the JSON and are matched to the entries by position.
json encodeOutcome(const Outcome& outcome) {
  json entries = json::array();
  for (const auto& entry : outcome.entries) {
    json links = json::array();
    for (const auto& link : entry.links)
      links.push_back(
          {{"url", link.url}, {"x", link.x}, {"y", link.y}, {"width", link.width}, {"height", link.height}});
    entries.push_back({{"date", entry.date},
                       {"width", entry.width},
                       {"height", entry.height},
                       {"scale", entry.scale},
                       {"widgetURL", optionalText(entry.widgetURL)},
                       {"links", links}});
  }
  return {{"op", "outcome"},
          {"slot", outcome.slot},
          {"request", outcome.request},
          {"faults", outcome.faults},
          {"completionCalls", outcome.completionCalls},
          {"policy", policyJson(outcome.policy)},
          {"seconds", outcome.seconds},
          {"drawSeconds", outcome.drawSeconds},
          {"nextReload", outcome.nextReload},
          {"entries", entries}};
}

// Only the slot and each entry's date, width and height are required, along with a link's url;
// other missing fields take defaults.
Outcome decodeOutcome(Fields& message) {
  Outcome outcome;
  outcome.slot = message.integer("slot", 0, true);
  outcome.request = message.text("request", "timeline");
  // Up to 1024 faults of 64 KiB each; going over either limit makes the whole reply an error
  // instead of shortening the list.
  outcome.faults = message.texts("faults", 1024, 64 * 1024);
  outcome.completionCalls = message.integer("completionCalls");
  outcome.policy = readPolicy(message);
  outcome.seconds = message.number("seconds");
  outcome.drawSeconds = message.number("drawSeconds");
  outcome.nextReload = message.number("nextReload");
  const json& entries = message.array("entries");
  for (std::size_t index = 0; index < entries.size(); ++index) {
    Fields item(entries[index], "entries[" + std::to_string(index) + "].", message.sharedProblem());
    OutcomeEntry entry;
    entry.date = item.number("date", 0, true);
    entry.width = item.integer("width", 0, true);
    entry.height = item.integer("height", 0, true);
    entry.scale = item.number("scale", 1);
    entry.widgetURL = item.optionalText("widgetURL");
    const json& links = item.array("links");
    for (std::size_t l = 0; l < links.size(); ++l) {
      Fields link(links[l], item.where("links") + "[" + std::to_string(l) + "].", item.sharedProblem());
      // Positional again, in the member order of LinkArea: url, x, y, width, height.
      entry.links.push_back({link.text("url", "", true), link.number("x"), link.number("y"), link.number("width"),
                             link.number("height")});
    }
    outcome.entries.push_back(std::move(entry));
  }
  return outcome;
}

}  // namespace

// Both limits are inclusive: 32 parameters pass and 33 fail, as do 4096 bytes and 4097.
foundation::Status checkAsk(const WidgetAsk& ask) {
  if (ask.parameters.size() > kMaxParameters)
    return Error{"a widget takes at most " + std::to_string(kMaxParameters) + " parameters, not " +
                 std::to_string(ask.parameters.size())};
  // The error quotes only the name, cut at 40 bytes, so it stays short when the parameter is huge:
  // "photo=" followed by 5000 bytes is quoted as "photo". Without an equals sign find returns npos
  // and the 40 decides.
  for (const auto& parameter : ask.parameters)
    if (parameter.size() > kMaxParameterBytes)
      return Error{"the parameter \"" + parameter.substr(0, std::min<std::size_t>(parameter.find('='), 40)) + "\" is " +
                   std::to_string(parameter.size()) + " bytes long; a parameter may have at most " +
                   std::to_string(kMaxParameterBytes)};
  return foundation::okStatus();
}

json encode(const ProcessRequest& request) {
  if (std::holds_alternative<ListRequest>(request)) return {{"op", "list"}};
  if (const auto* forget = std::get_if<ForgetRequest>(&request)) return {{"op", "forget"}, {"slot", forget->slot}};
  // The last alternative is taken without a test, so a type added to ProcessRequest needs its own
  // branch above, or std::get throws here.
  return askJson(std::get<DrawRequest>(request));
}

json encode(const ProcessReply& reply) {
  if (const auto* list = std::get_if<WidgetList>(&reply)) return encodeWidgets(*list);
  if (const auto* outcome = std::get_if<Outcome>(&reply)) return encodeOutcome(*outcome);
  // As with requests, a new kind of reply needs a branch before this line.
  const auto& error = std::get<ProcessError>(reply);
  return {{"op", "error"}, {"slot", error.slot ? json(*error.slot) : json(nullptr)}, {"message", error.message}};
}

foundation::Result<ProcessRequest> decodeRequest(const json& message) {
  Fields fields(message, "");
  std::string op = fields.text("op", "", true);
  // Returns before the comparisons below, so a missing op is reported as missing rather than as an
  // unknown operation "".
  if (fields.problem()) return Error{*fields.problem()};
  if (op == "list") return ProcessRequest(ListRequest{});
  // The slot is read while the argument is built, before the body of finished looks for a problem,
  // so a bad slot is still caught.
  if (op == "forget") return finished(fields, ProcessRequest(ForgetRequest{fields.integer("slot", 0, true)}));
  if (op != "request" && op != "redraw") return Error{"unknown operation \"" + op + "\""};
  DrawRequest request;
  request.redraw = op == "redraw";
  request.slot = fields.integer("slot", 0, true);
  // A plain request must carry an ask. For a redraw it is optional, but once "kind" is there
  // "family" is required too.
  if (!request.redraw || fields.has("kind")) request.ask = readAsk(fields);
  request.scale = fields.number("scale", 1);
  // Both ends are allowed, and a missing scale has become 1 by now. A scale of 0.25 is refused,
  // with the number quoted in the error.
  if (!fields.problem() && !(request.scale >= 0.5 && request.scale <= 8))
    fields.fail("the field \"scale\" must be from 0.5 to 8, not " + json(request.scale).dump());
  std::string appearance = fields.text("appearance", "light");
  if (appearance != "light" && appearance != "dark")
    fields.fail("the field \"appearance\" must be light or dark, not \"" + appearance + "\"");
  request.dark = appearance == "dark";
  return finished(fields, ProcessRequest(std::move(request)));
}

foundation::Result<ProcessReply> decodeReply(const json& message) {
  Fields fields(message, "");
  std::string op = fields.text("op", "", true);
  if (fields.problem()) return Error{*fields.problem()};
  if (op == "widgets") {
    auto list = decodeWidgets(fields);
    return finished(fields, ProcessReply(std::move(list)));
  }
  if (op == "outcome") {
    auto outcome = decodeOutcome(fields);
    return finished(fields, ProcessReply(std::move(outcome)));
  }
  if (op == "error") {
    // slotOf is used instead of fields.integer because an error reply may carry a null slot, which
    // integer would refuse, hiding the message.
    ProcessError error{slotOf(message), fields.text("message", "the widget extension refused the request")};
    return finished(fields, ProcessReply(std::move(error)));
  }
  return Error{"unknown answer \"" + op + "\""};
}

// Works without Fields because it also serves messages that failed to decode: a slot that is
// missing, not an integer, negative or beyond int gives none instead of a problem.
std::optional<int> slotOf(const json& message) {
  if (!message.is_object()) return std::nullopt;
  auto found = message.find("slot");
  if (found == message.end() || !found->is_number_integer()) return std::nullopt;
  auto slot = found->get<long long>();
  if (slot < 0 || slot > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(slot);
}

namespace {
std::string iso(double seconds) { return foundation::Date{seconds}.iso8601(); }

// The same three cases as policyJson, but with the date as text; a change to the cases has to be
// made in both.
json reportPolicy(const std::optional<ReloadPolicy>& policy) {
  if (!policy) return nullptr;
  if (policy->atEnd) return {{"kind", "atEnd"}};
  return {{"kind", "after"}, {"date", iso(policy->date)}};
}
}  // namespace

json encodeReport(const OutcomeReport& report) {
  json entries = json::array();
  for (const auto& entry : report.entries) {
    json links = json::array();
    for (const auto& link : entry.links)
      links.push_back({{"url", link.url},
                       {"frame", {{"x", link.x}, {"y", link.y}, {"width", link.width}, {"height", link.height}}}});
    // Stays null when the entry has no relevance, so the key is present in each entry for scripts
    // to read.
    json relevance = nullptr;
    if (entry.relevance) relevance = {{"score", entry.relevance->first}, {"duration", entry.relevance->second}};
    entries.push_back({{"date", iso(entry.date)},
                       {"relevance", relevance},
                       {"image", entry.image},
                       {"pixelWidth", entry.pixelWidth},
                       {"pixelHeight", entry.pixelHeight},
                       {"widgetURL", optionalText(entry.widgetURL)},
                       {"links", links}});
  }
  return {{"kind", report.kind},       {"family", report.family},
          {"request", report.request}, {"size", {{"width", report.width}, {"height", report.height}}},
          {"scale", report.scale},     {"appearance", report.dark ? "dark" : "light"},
          {"seconds", report.seconds}, {"completionCalls", report.completionCalls},
          {"faults", report.faults},   {"policy", reportPolicy(report.policy)},
          {"entries", entries}};
}

// Here "entries" is a count and "policy" a plain text or null, unlike the array and object of the
// same names in the other report.
json encodeReport(const RunReport& report) {
  return {{"kind", report.kind},
          {"family", report.family},
          {"requestedAt", iso(report.requestedAt)},
          {"entries", report.entries},
          {"policy", optionalText(report.policy)},
          {"seconds", report.seconds},
          {"faults", report.faults},
          {"nextReload", iso(report.nextReload)}};
}

}  // namespace hostcore
