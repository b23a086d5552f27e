// The metadata module (MetadataFiles.h): exiv2 behind one entry point. No exception leaves it.
#include "photos/MetadataFiles.h"

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

namespace photos {

namespace {

using detail::MetadataFields;

std::string exifText(const Exiv2::ExifData& exif, const char* key) {
  try {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return "";
    return it->toString();
  } catch (const std::exception&) {
    return "";
  }
}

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

std::optional<MetadataFields> readFields(std::span<const std::uint8_t> bytes) {
  if (!isReadWithExiv2(bytes)) return std::nullopt;
  try {
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    image->readMetadata();
    MetadataFields fields;
    const Exiv2::ExifData& exif = image->exifData();
    fields.dateTimeOriginal = exifText(exif, "Exif.Photo.DateTimeOriginal");
    fields.offsetTimeOriginal = exifText(exif, "Exif.Photo.OffsetTimeOriginal");
    fields.dateTime = exifText(exif, "Exif.Image.DateTime");
    fields.offsetTime = exifText(exif, "Exif.Photo.OffsetTime");
    for (const char* key : {"Exif.Photo.LensModel", "Exif.Photo.LensMake", "Exif.Image.Make", "Exif.Image.Model"})
      fields.cameraNames.push_back(exifText(exif, key));
    try {
      auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
      if (exposure != exif.end()) fields.exposureTime = exposure->toRational();
    } catch (const std::exception&) {
    }
    for (const auto& datum : image->xmpData()) {
      const std::string key = datum.key();
      if (key.rfind("Xmp.GDepth.", 0) == 0 || key.rfind("Xmp.apdi.", 0) == 0 || key.rfind("Xmp.depthData.", 0) == 0)
        fields.depthXmp = true;
      if (fields.xmpCreateDate.empty() && key == "Xmp.xmp.CreateDate") fields.xmpCreateDate = datum.toString();
    }
    return fields;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

foundation::Result<std::vector<std::uint8_t>> copyWithMetadata(const std::filesystem::path& original,
                                                               std::span<const std::uint8_t> jpeg) {
  try {
    auto from = Exiv2::ImageFactory::open(original.string());
    from->readMetadata();
    auto copy = Exiv2::ImageFactory::open(jpeg.data(), static_cast<long>(jpeg.size()));
    copy->readMetadata();
    Exiv2::ExifData exif = from->exifData();
    if (auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); orientation != exif.end())
      orientation->setValue("1");
    copy->setExifData(exif);
    copy->setIptcData(from->iptcData());
    copy->setXmpData(from->xmpData());
    copy->writeMetadata();
    auto& io = copy->io();
    io.open();
    std::vector<std::uint8_t> bytes(io.size());
    io.read(bytes.data(), static_cast<long>(bytes.size()));
    io.close();
    return bytes;
  } catch (const std::exception& error) {
    return foundation::Error{error.what()};
  }
}

}  // namespace
}  // namespace photos

extern "C" VELORA_EXPORT const photos::detail::MetadataModule* velora_photos_metadata_module(bool libraryWarnings) {
  // exiv2's settings are the process's: the XMP parser and its namespace registry, HEIF/AVIF
  // support, its log level. Set here once, before any metadata of the process is read.
  Exiv2::XmpParser::initialize();
  // Depth namespaces phones write that exiv2 may not know, so their keys read with these
  // prefixes.
  for (auto [ns, prefix] : {std::pair{"http://ns.google.com/photos/1.0/depthmap/", "GDepth"},
                            std::pair{"http://ns.apple.com/depthData/1.0/", "apdi"}}) {
    try {
      if (Exiv2::XmpProperties::prefix(ns).empty()) Exiv2::XmpProperties::registerNs(ns, prefix);
    } catch (const std::exception&) {
    }
  }
  // HEIF and AVIF files (phones' photos) are read only with this on.
  Exiv2::enableBMFF(true);
  if (!libraryWarnings) Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
  static const photos::detail::MetadataModule module{&photos::readFields, &photos::copyWithMetadata};
  return &module;
}

#pragma GCC diagnostic pop
