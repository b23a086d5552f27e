#include "foundation/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>

#include "foundation/Clock.h"

namespace foundation {
namespace {

std::tm utcParts(double seconds) {
  std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm parts{};
  gmtime_r(&t, &parts);
  return parts;
}

std::string format(const std::tm& parts, const char* pattern) {
  char buffer[64];
  std::strftime(buffer, sizeof buffer, pattern, &parts);
  return buffer;
}

}  // namespace

std::string Date::description() const { return format(utcParts(secondsSince1970), "%Y-%m-%d %H:%M:%S +0000"); }

std::string Date::localDescription() const {
  std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm parts{};
  localtime_r(&t, &parts);
  return format(parts, "%Y-%m-%d %H:%M:%S %z");
}

std::string Date::iso8601() const {
  double whole = std::floor(secondsSince1970);
  int millis = static_cast<int>(std::lround((secondsSince1970 - whole) * 1000.0));
  if (millis == 1000) {
    whole += 1;
    millis = 0;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, ".%03dZ", millis);
  return format(utcParts(whole), "%Y-%m-%dT%H:%M:%S") + buffer;
}

std::optional<Date> Date::parse(const std::string& text) {
  static const std::regex epoch(R"(^@(-?[0-9]+(\.[0-9]+)?)$)");
  static const std::regex full(
      R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2})(:([0-9]{2}))?(Z|[+-][0-9]{2}:?[0-9]{2})?$)");
  static const std::regex timeOnly(R"(^([0-9]{2}):([0-9]{2})(:([0-9]{2}))?$)");
  std::smatch m;
  if (std::regex_match(text, m, epoch)) return Date{std::stod(m[1].str())};

  std::tm parts{};
  std::string offset;
  if (std::regex_match(text, m, full)) {
    parts.tm_year = std::stoi(m[1].str()) - 1900;
    parts.tm_mon = std::stoi(m[2].str()) - 1;
    parts.tm_mday = std::stoi(m[3].str());
    parts.tm_hour = std::stoi(m[4].str());
    parts.tm_min = std::stoi(m[5].str());
    parts.tm_sec = m[7].matched ? std::stoi(m[7].str()) : 0;
    offset = m[8].matched ? m[8].str() : "";
  } else if (std::regex_match(text, m, timeOnly)) {
    std::time_t today = static_cast<std::time_t>(Clock::now().secondsSince1970);
    localtime_r(&today, &parts);
    parts.tm_hour = std::stoi(m[1].str());
    parts.tm_min = std::stoi(m[2].str());
    parts.tm_sec = m[4].matched ? std::stoi(m[4].str()) : 0;
  } else {
    return std::nullopt;
  }
  if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 60)
    return std::nullopt;

  if (offset.empty()) {
    parts.tm_isdst = -1;
    std::time_t local = std::mktime(&parts);
    if (local == static_cast<std::time_t>(-1)) return std::nullopt;
    return Date{static_cast<double>(local)};
  }
  std::time_t utc = timegm(&parts);
  if (offset != "Z") {
    int sign = offset[0] == '-' ? -1 : 1;
    std::string digits = std::regex_replace(offset.substr(1), std::regex(":"), "");
    int hours = std::stoi(digits.substr(0, 2));
    int minutes = std::stoi(digits.substr(2, 2));
    utc -= sign * (hours * 3600 + minutes * 60);
  }
  return Date{static_cast<double>(utc)};
}

}  // namespace foundation
