/*
 * Turns the JSON looks table into Look values, or into one Error that says where the trouble is.
 * readLooks loads the file and passes its text to parseLooks, which checks the outer array and
 * gives each object to a fresh LookReader. The reader dispatches on the key, and small typed
 * readers check and store the value. The first problem ends the whole parse, so a caller gets all
 * the looks or none.
 */
#include "Look.h"

#include <nlohmann/json.hpp>

#include "foundation/AtomicFile.h"

namespace assets {

using foundation::Error;
using foundation::Result;
using nlohmann::json;

namespace {

// Reads one look's keys; the first problem found becomes `error`.
class LookReader {
 public:
  // Keeps a reference to `object`, so the JSON document must outlive the reader.
  LookReader(const json& object, std::string where) : object_(object), where_(std::move(where)) {}

  std::optional<Error> read(Look& look) {
    // The library's objects iterate in sorted key order, so of two bad keys the alphabetically
    // first is reported, wherever it stands in the text.
    for (const auto& [key, value] : object_.items()) {
      if (!readKey(key, value, look)) {
        // An empty problem_ means that no typed reader complained, which leaves only a key that
        // readKey doesn't know.
        return Error{where_ + ": key \"" + key + "\": " + (problem_.empty() ? "unknown key" : problem_)};
      }
    }
    // Checked after the loop so that a missing name and an empty one give the same error.
    if (look.name.empty()) return Error{where_ + ": no \"name\""};
    return std::nullopt;
  }

 private:
  bool readKey(const std::string& key, const json& value, Look& look) {
    if (key == "name") return text(value, look.name);
    if (key == "temperature") return number(value, look.temperature);
    if (key == "tint") return number(value, look.tint);
    if (key == "exposure") return number(value, look.exposure);
    // emplace() engages the optional before the value is checked. A bad value leaves it half
    // filled, but read() then fails and the look is dropped.
    if (key == "monochrome") return triple(value, look.monochrome.emplace());
    if (key == "mixer") return matrix(value, look.mixer.emplace());
    if (key == "tealOrange") return number(value, look.tealOrange);
    if (key == "contrast") return number(value, look.contrast);
    if (key == "curve") return curve(value, look.curve);
    if (key == "curveRed") return curve(value, look.curveRed);
    if (key == "curveGreen") return curve(value, look.curveGreen);
    if (key == "curveBlue") return curve(value, look.curveBlue);
    if (key == "saturation") return number(value, look.saturation);
    if (key == "vibrance") return number(value, look.vibrance);
    if (key == "shadows") return tone(value, look.shadows);
    if (key == "highlights") return tone(value, look.highlights);
    if (key == "bleach") return number(value, look.bleach);
    if (key == "fadeBlack") return number(value, look.fadeBlack);
    if (key == "fadeWhite") return number(value, look.fadeWhite);
    // Accepted so that a look can carry a note; the text is checked for its kind and not stored.
    if (key == "comment") return value.is_string() || fail("a text");
    return false;
  }

  // Returns false so that a reader can record the problem and fail in one statement.
  bool fail(const char* expected) {
    problem_ = std::string("expected ") + expected;
    return false;
  }
  bool text(const json& v, std::string& out) {
    if (!v.is_string()) return fail("a text");
    out = v.get<std::string>();
    return true;
  }
  bool number(const json& v, double& out) {
    if (!v.is_number()) return fail("a number");
    out = v.get<double>();
    return true;
  }
  bool triple(const json& v, std::array<double, 3>& out) {
    if (!v.is_array() || v.size() != 3) return fail("three numbers");
    for (std::size_t i = 0; i < 3; ++i) {
      // number() has already recorded "a number"; failing again replaces that with the shape of
      // the whole value. matrix() does the same to triple().
      if (!number(v[i], out[i])) return fail("three numbers");
    }
    return true;
  }
  bool matrix(const json& v, std::array<std::array<double, 3>, 3>& out) {
    if (!v.is_array() || v.size() != 3) return fail("three rows of three numbers");
    for (std::size_t i = 0; i < 3; ++i) {
      if (!triple(v[i], out[i])) return fail("three rows of three numbers");
    }
    return true;
  }
  bool tone(const json& v, ToneColour& out) {
    if (!v.is_object()) return fail("{\"hue\": degrees, \"amount\": 0..1}");
    for (const auto& [key, value] : v.items()) {
      // Picks the reader by key; an unknown key yields true and so fails too. A key left out keeps
      // its default, so {} is accepted.
      if (key == "hue" ? !number(value, out.hue) : key == "amount" ? !number(value, out.amount) : true) {
        return fail("{\"hue\": degrees, \"amount\": 0..1}");
      }
    }
    return true;
  }
  bool curve(const json& v, CurvePoints& out) {
    constexpr const char* kind = "a list of at least two [input, output] pairs in 0..1, inputs increasing";
    if (!v.is_array() || v.size() < 2) return fail(kind);
    for (const json& point : v) {
      std::array<double, 2> p{};
      if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) return fail(kind);
      p = {point[0].get<double>(), point[1].get<double>()};
      if (p[0] < 0 || p[0] > 1 || p[1] < 0 || p[1] > 1) return fail(kind);
      // Inputs must rise strictly: 0.5 followed by 0.5 fails, which rules out a zero-width
      // segment. `out` has to be empty at the start, as it is in a new Look.
      if (!out.empty() && p[0] <= out.back()[0]) return fail(kind);
      out.push_back(p);
    }
    return true;
  }

  const json& object_;
  std::string where_;
  std::string problem_;
};

}  // namespace

Result<std::vector<Look>> parseLooks(const std::string& text, const std::string& source) {
  // With exceptions off, a syntax error comes back as a discarded value, tested next. Comments in
  // the table are skipped.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (document.is_discarded()) return Error{source + ": not valid JSON"};
  if (!document.is_array()) return Error{source + ": expected a JSON array of looks"};
  std::vector<Look> looks;
  for (std::size_t i = 0; i < document.size(); ++i) {
    // The index counts from 0, so the third look of "a.json" is reported as "a.json: look 2".
    const std::string where = source + ": look " + std::to_string(i);
    if (!document[i].is_object()) return Error{where + ": expected an object"};
    Look look;
    if (auto error = LookReader(document[i], where).read(look)) return *error;
    looks.push_back(std::move(look));
  }
  return looks;
}

Result<std::vector<Look>> readLooks(const std::filesystem::path& file) {
  // 16 << 20 is 16 MiB.
  VELORA_TRY(std::string text, foundation::readWholeFile(file, 16 << 20));
  return parseLooks(text, file.string());
}

}  // namespace assets
