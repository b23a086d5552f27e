/*
 * Turns the fields a photo file holds into dates, an exposure time and the front camera and depth
 * flags. readPhotoMetadata gets the fields from the metadata module and passes the date strings
 * through parseMetadataDate, which gives nothing for text it cannot read, so one bad field does
 * not spoil the others. Depth comes from the XMP flag first, and the HEIF readers are asked only
 * when that is false.
 */
#include "photos/Metadata.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "photos/MediaReaders.h"
#include "photos/MetadataFiles.h"

namespace photos {

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Bytes 4 to 7 of an ISO media file hold its first box type; the size test runs first so the view
// stays inside the span.
bool isHeif(std::span<const std::uint8_t> bytes) {
  return bytes.size() > 12 && std::string_view(reinterpret_cast<const char*>(bytes.data()) + 4, 4) == "ftyp";
}

// Read by the media readers' module (libheif); without it, no depth.
bool heifHasDepth(std::span<const std::uint8_t> bytes) {
  auto readers = mediaReaders();
  return readers && (*readers)->heifHasDepth(bytes);
}

}  // namespace

std::optional<foundation::Date> parseMetadataDate(const std::string& text, const std::string& offset) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int consumed = 0;
  // %n stores the characters read and adds nothing to the return value, so 6 means all six numbers
  // matched. Empty text fails here too.
  if (std::sscanf(text.c_str(), "%4d%*[:-]%2d%*[:-]%2d%*[ T]%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &consumed) < 6)
    return std::nullopt;
  if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  // For "2026-05-01T10:00:00.250Z" consumed is 19 and rest is ".250Z"; skipping the fraction
  // leaves "Z" as the zone.
  std::string rest = text.substr(static_cast<std::size_t>(consumed));
  // Skip fractional seconds.
  std::size_t at = 0;
  if (at < rest.size() && rest[at] == '.')
    for (++at; at < rest.size() && std::isdigit(static_cast<unsigned char>(rest[at])); ++at) {
    }
  std::string zone = rest.substr(at);
  if (zone.empty() || zone == " ") zone = offset;
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  int sign = 0, zoneHours = 0, zoneMinutes = 0;
  if (zone == "Z" || zone == "z") {
    return foundation::Date{static_cast<double>(timegm(&parts))};
  } else if (!zone.empty() && (zone[0] == '+' || zone[0] == '-') &&
             std::sscanf(zone.c_str() + 1, "%2d:%2d", &zoneHours, &zoneMinutes) >= 1) {
    sign = zone[0] == '-' ? -1 : 1;
    // timegm reads the parts as UTC, so the offset is taken off: 10:00 at "+02:00" loses 7200
    // seconds and becomes 08:00 UTC.
    double utc = static_cast<double>(timegm(&parts)) - sign * (zoneHours * 3600.0 + zoneMinutes * 60.0);
    return foundation::Date{utc};
  }
  // -1 lets mktime work out daylight saving for that date. Zone text that matched neither form
  // above is also read as local time.
  parts.tm_isdst = -1;
  std::time_t local = std::mktime(&parts);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  return foundation::Date{static_cast<double>(local)};
}

PhotoMetadata readPhotoMetadata(std::span<const std::uint8_t> bytes) {
  PhotoMetadata metadata;
  // exiv2, in its module, reads the fields; without the module (or before imaging::start)
  // there is no metadata to read.
  auto module = detail::metadataModule();
  if (!module) return metadata;
  if (auto fields = (*module)->read(bytes)) {
    metadata.dateTimeOriginal = parseMetadataDate(fields->dateTimeOriginal, fields->offsetTimeOriginal);
    metadata.containerDate = parseMetadataDate(fields->dateTime, fields->offsetTime);
    for (const auto& name : fields->cameraNames)
      if (lower(name).find("front") != std::string::npos) metadata.frontCamera = true;
    if (fields->exposureTime && fields->exposureTime->second > 0)
      metadata.exposureTime = static_cast<double>(fields->exposureTime->first) / fields->exposureTime->second;
    metadata.depth = fields->depthXmp;
    // XMP is only the fallback, and no separate offset goes with it: a date without its own zone
    // is taken as local time.
    if (!metadata.containerDate) metadata.containerDate = parseMetadataDate(fields->xmpCreateDate);
  }
  // No readable metadata: the photo is classified into no album and dated by its file.
  if (!metadata.depth && isHeif(bytes)) metadata.depth = heifHasDepth(bytes);
  return metadata;
}

}  // namespace photos
