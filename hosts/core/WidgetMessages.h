#pragma once
// The widget process's messages: what a program asks `widget-host serve` (WidgetSocket.h
// carries them) and what it answers, as typed values with their one JSON form.
//
// Requests, each answered in turn unless said otherwise:
//   {"op":"list"}  -> {"op":"widgets","widgets":[{kind, displayName, description, families,
//                      intent, parameters:[{name, kind, default}]}]}
//   {"op":"request","slot":S,"kind":K,"family":F,"request":"timeline","parameters":["n=v"],
//    "scale":2,"appearance":"dark"}
//                  -> {"op":"outcome","slot":S,"request":R,"faults":[...],"completionCalls":C,
//                      "policy":{kind, date}|null,"seconds":T (the provider's wall time),
//                      "drawSeconds":D (drawing them),"nextReload":N (when to ask again),
//                      "entries":[{date, width, height, scale, widgetURL, links:[{url,x,y,
//                      width,height}]}]}
//                     with one memfd per entry, in order. The outcome is kept for the slot.
//   {"op":"redraw","slot":S,"scale":2,"appearance":"light"} -> an "outcome" of the kept entries;
//      with the fields of a request ("kind", ...) a slot with nothing kept is asked anew
//   {"op":"forget","slot":S} -> nothing; the kept outcome is dropped
//   An unusable request gets {"op":"error","slot":S|null,"message":...}.
// The serving process ends by itself (status 0) when it has been idle for a while (30 s by
// default, widget-host serve --idle): a program keeps no process waiting and starts a new one
// for its next request; a request sent just as it ended is to be sent again to the new one.
// Dates are seconds since 1970 on the serving process's clock; link areas are in points,
// origin top left. A slot is a number the asking program chooses, 0 or more.
//
// Decoding checks every field's JSON type and range, so a message of the wrong shape is an
// Error that says which field is wrong, never an exception.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Result.h"

namespace hostcore {

// The longest intent parameter ("name=value") a request may carry, in bytes.
inline constexpr std::size_t kMaxParameterBytes = 4096;
inline constexpr std::size_t kMaxParameters = 32;

// What a widget is asked for: one of its families, one request kind.
struct WidgetAsk {
  std::string kind;
  std::string family;
  std::string request = "timeline";     // placeholder, snapshot or timeline
  std::vector<std::string> parameters;  // name=value
  bool operator==(const WidgetAsk&) const = default;
};

struct ListRequest {
  bool operator==(const ListRequest&) const = default;
};
struct DrawRequest {
  bool redraw = false;  // "redraw": draw the kept outcome again; else "request": ask the provider
  int slot = 0;
  std::optional<WidgetAsk> ask;  // required for a request; for a redraw, what to ask when nothing is kept
  double scale = 1;              // pixels per point, 0.5 to 8
  bool dark = false;
  bool operator==(const DrawRequest&) const = default;
};
struct ForgetRequest {
  int slot = 0;
  bool operator==(const ForgetRequest&) const = default;
};
using ProcessRequest = std::variant<ListRequest, DrawRequest, ForgetRequest>;

struct IntentParameter {
  std::string name;
  std::string kind;  // "integer", "number", "boolean", "string"
  nlohmann::json initial;
  std::string title;                       // what the edit form shows; empty: the name
  std::optional<double> minimum, maximum;  // the range a number is offered in, when declared
  bool operator==(const IntentParameter&) const = default;
};
struct WidgetKind {
  std::string kind;
  std::string displayName;
  std::string description;
  std::vector<std::string> families;
  std::optional<std::string> intent;  // the intent's class name
  std::vector<IntentParameter> parameters;
  bool operator==(const WidgetKind&) const = default;
};
struct WidgetList {
  std::vector<WidgetKind> widgets;
  bool operator==(const WidgetList&) const = default;
};

struct LinkArea {
  std::string url;
  double x = 0, y = 0, width = 0, height = 0;  // points, origin top left
  bool operator==(const LinkArea&) const = default;
};
struct ReloadPolicy {
  bool atEnd = true;
  double date = 0;  // for after(date)
  bool operator==(const ReloadPolicy&) const = default;
};
// One drawn entry; its pixels travel beside the message (WidgetSocket.h).
struct OutcomeEntry {
  double date = 0;
  int width = 0, height = 0;  // pixels
  double scale = 1;
  std::optional<std::string> widgetURL;
  std::vector<LinkArea> links;
  bool operator==(const OutcomeEntry&) const = default;
};
struct Outcome {
  int slot = 0;
  std::string request = "timeline";
  std::vector<std::string> faults;
  int completionCalls = 0;
  std::optional<ReloadPolicy> policy;
  double seconds = 0;
  double drawSeconds = 0;
  double nextReload = 0;  // for a timeline: when the widget is to be asked again
  std::vector<OutcomeEntry> entries;
  bool operator==(const Outcome&) const = default;
};
struct ProcessError {
  std::optional<int> slot;  // none: the request could not be read far enough to tell
  std::string message;
  bool operator==(const ProcessError&) const = default;
};
using ProcessReply = std::variant<WidgetList, Outcome, ProcessError>;

// Whether `ask` may be sent: its parameters within kMaxParameters and kMaxParameterBytes.
// Decoding a request checks it too.
foundation::Status checkAsk(const WidgetAsk& ask);

nlohmann::json encode(const ProcessRequest& request);
nlohmann::json encode(const ProcessReply& reply);
foundation::Result<ProcessRequest> decodeRequest(const nlohmann::json& message);
foundation::Result<ProcessReply> decodeReply(const nlohmann::json& message);

// The slot a message names, if it names one as a number (for an error reply to a request that
// could not be decoded).
std::optional<int> slotOf(const nlohmann::json& message);

// The command line's reports of the same outcomes, for people and scripts: widget-host
// render's report.json and run's run.json. Dates are ISO 8601 text there, link areas
// {url, frame:{x, y, width, height}}, and a policy {"kind":"after","date":ISO} or
// {"kind":"atEnd"} (in run.json, its description).
struct ReportEntry {
  double date = 0;
  std::optional<std::pair<double, double>> relevance;  // score, duration
  std::string image;                                   // the PNG's file name
  int pixelWidth = 0, pixelHeight = 0;
  std::optional<std::string> widgetURL;
  std::vector<LinkArea> links;
};
struct OutcomeReport {
  std::string kind, family, request;
  double width = 0, height = 0;  // the family's size in points
  double scale = 1;
  bool dark = false;
  double seconds = 0;
  int completionCalls = 0;
  std::vector<std::string> faults;
  std::optional<ReloadPolicy> policy;
  std::vector<ReportEntry> entries;
};
struct RunReport {
  std::string kind, family;
  double requestedAt = 0;
  std::size_t entries = 0;
  std::optional<std::string> policy;  // its description
  double seconds = 0;
  std::vector<std::string> faults;
  double nextReload = 0;
};
nlohmann::json encodeReport(const OutcomeReport& report);
nlohmann::json encodeReport(const RunReport& report);

}  // namespace hostcore
