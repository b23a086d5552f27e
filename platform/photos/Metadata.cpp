#include "photos/Metadata.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "imaging/Start.h"
#include "photos/MediaReaders.h"

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace photos {

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string exifText(const Exiv2::ExifData& exif, const char* key) {
  try {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return "";
    return it->toString();
  } catch (const std::exception&) {
    return "";
  }
}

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
  if (std::sscanf(text.c_str(), "%4d%*[:-]%2d%*[:-]%2d%*[ T]%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &consumed) < 6)
    return std::nullopt;
  if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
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
    double utc = static_cast<double>(timegm(&parts)) - sign * (zoneHours * 3600.0 + zoneMinutes * 60.0);
    return foundation::Date{utc};
  }
  parts.tm_isdst = -1;
  std::time_t local = std::mktime(&parts);
  if (local == static_cast<std::time_t>(-1)) return std::nullopt;
  return foundation::Date{static_cast<double>(local)};
}

namespace {

// The containers whose EXIF and XMP exiv2 reads here: JPEG, PNG, TIFF, WebP and HEIF (as ISO
// media files). Its video readers, which take a HEIF file its ISO media reader refuses for a
// QuickTime movie, can loop without end on a damaged box size, and hold nothing read here.
bool isReadWithExiv2(std::span<const std::uint8_t> bytes) {
  try {
    const int type = Exiv2::ImageFactory::getType(bytes.data(), static_cast<long>(bytes.size()));
    return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::png || type == Exiv2::ImageType::tiff ||
           type == Exiv2::ImageType::webp || type == Exiv2::ImageType::bmff;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

PhotoMetadata readPhotoMetadata(std::span<const std::uint8_t> bytes) {
  PhotoMetadata metadata;
  // exiv2 is set up by the image library's start (its parser is not safe to set up here, on
  // a worker thread); without it there is no metadata to read.
  if (!imaging::checkStarted()) return metadata;
  if (isReadWithExiv2(bytes)) {
    try {
      auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
      image->readMetadata();
      const Exiv2::ExifData& exif = image->exifData();
      metadata.dateTimeOriginal = parseMetadataDate(exifText(exif, "Exif.Photo.DateTimeOriginal"),
                                                    exifText(exif, "Exif.Photo.OffsetTimeOriginal"));
      metadata.containerDate =
          parseMetadataDate(exifText(exif, "Exif.Image.DateTime"), exifText(exif, "Exif.Photo.OffsetTime"));

      for (const char* key : {"Exif.Photo.LensModel", "Exif.Photo.LensMake", "Exif.Image.Make", "Exif.Image.Model"})
        if (lower(exifText(exif, key)).find("front") != std::string::npos) metadata.frontCamera = true;

      try {
        auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
        if (exposure != exif.end()) {
          Exiv2::Rational value = exposure->toRational();
          if (value.second > 0) metadata.exposureTime = static_cast<double>(value.first) / value.second;
        }
      } catch (const std::exception&) {
      }

      const Exiv2::XmpData& xmp = image->xmpData();
      for (const auto& datum : xmp) {
        const std::string key = datum.key();
        if (key.rfind("Xmp.GDepth.", 0) == 0 || key.rfind("Xmp.apdi.", 0) == 0 || key.rfind("Xmp.depthData.", 0) == 0)
          metadata.depth = true;
        if (!metadata.containerDate && key == "Xmp.xmp.CreateDate")
          metadata.containerDate = parseMetadataDate(datum.toString());
      }
    } catch (const std::exception&) {
      // No readable metadata: the photo is classified into no album and dated by its file.
    }
  }
  if (!metadata.depth && isHeif(bytes)) metadata.depth = heifHasDepth(bytes);
  return metadata;
}

}  // namespace photos

#pragma GCC diagnostic pop
