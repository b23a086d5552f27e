/*
 * Makes the pictures and libraries that the photo tests run on. libvips draws the pixels as one
 * flat shade or colour and Exiv2 supplies the metadata: a JPEG gets it in a second pass over the
 * saved file, while a HEIC has it encoded in memory first and saved with the picture. buildLibrary
 * writes its photos, opens a new library and runs the real importer over the folder. The small
 * makers at the end only fill in a Photo, and nothing reaches the disk until writePhoto gets it.
 */
#include "photos/LibraryFixture.h"

#include <stdlib.h>

#include <stdexcept>
#include <vips/vips8>

#include "imaging/Codecs.h"
#include "photos/Decode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace fixture {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string and names the real
  // folder only after the call.
  std::string pattern = (fs::temp_directory_path() / "velora-photos-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Entries cannot be removed from a folder without write permission, so the owner's rights come
  // back first. Errors go to ec because an exception leaving a destructor ends the program.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void writePhoto(const fs::path& file, const Photo& photo) {
  fs::create_directories(file.parent_path());
  vips::VImage picture = vips::VImage::black(photo.width, photo.height, vips::VImage::option()->set("bands", 3));
  // The black picture is zero in all three bands, so adding a constant sets the level: shade 90
  // gives 90, 90, 90, and a colour adds one number to each band.
  if (photo.colour)
    picture =
        picture + std::vector<double>{static_cast<double>((*photo.colour)[0]), static_cast<double>((*photo.colour)[1]),
                                      static_cast<double>((*photo.colour)[2])};
  else
    picture = picture + photo.shade;
  // The addition leaves floating-point pixels; the cast returns them to 8 bits, and the copy only
  // marks them as sRGB.
  picture =
      picture.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  if (!photo.icc.empty())
    vips_image_set_blob_copy(picture.get_image(), VIPS_META_ICC_NAME, photo.icc.data(), photo.icc.size());
  // Stripping would drop the embedded profile too, so it is on only when there is none.
  picture.jpegsave(file.c_str(), vips::VImage::option()->set("strip", photo.icc.empty())->set("Q", 95));

  bool anyMetadata = photo.dateTimeOriginal || !photo.make.empty() || !photo.model.empty() ||
                     !photo.lensModel.empty() || photo.exposureTime || photo.depthXmp || photo.orientation;
  if (!anyMetadata) return;
  Exiv2::XmpParser::initialize();
  // An empty prefix means the namespace is still unknown. It has to be registered before a GDepth
  // key is used, and the check avoids doing so again for each photo.
  if (Exiv2::XmpProperties::prefix("http://ns.google.com/photos/1.0/depthmap/").empty())
    Exiv2::XmpProperties::registerNs("http://ns.google.com/photos/1.0/depthmap/", "GDepth");
  auto image = Exiv2::ImageFactory::open(file.string());
  // writeMetadata stores what the image object holds, so the file's own metadata is read before
  // the new keys are added.
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  if (photo.dateTimeOriginal) exif["Exif.Photo.DateTimeOriginal"] = *photo.dateTimeOriginal;
  if (!photo.make.empty()) exif["Exif.Image.Make"] = photo.make;
  if (!photo.model.empty()) exif["Exif.Image.Model"] = photo.model;
  if (!photo.lensModel.empty()) exif["Exif.Photo.LensModel"] = photo.lensModel;
  if (photo.exposureTime)
    exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(photo.exposureTime->first, photo.exposureTime->second);
  if (photo.orientation) exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(photo.orientation);
  if (photo.depthXmp) {
    image->xmpData()["Xmp.GDepth.Format"] = "RangeInverse";
    image->xmpData()["Xmp.GDepth.Near"] = "0.5";
  }
  image->writeMetadata();
}

bool writeHeic(const fs::path& file, int width, int height, int shade) {
  fs::create_directories(file.parent_path());
  try {
    vips::VImage picture = vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + shade;
    picture =
        picture.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    picture.heifsave(file.c_str(), vips::VImage::option()->set("Q", 80));
  } catch (const vips::VError&) {
    // libvips collects errors in a buffer shared by the process; left there, this text would turn
    // up in a later, unrelated message.
    vips_error_clear();
    return false;
  }
  return fs::exists(file);
}

bool writePhoneHeic(const fs::path& file, const std::string& dateTimeOriginal, const std::string& offsetTimeOriginal,
                    const std::string& lensModel, bool depthXmp) {
  fs::create_directories(file.parent_path());
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Phone";
  exif["Exif.Photo.DateTimeOriginal"] = dateTimeOriginal;
  exif["Exif.Photo.OffsetTimeOriginal"] = offsetTimeOriginal;
  exif["Exif.Photo.LensModel"] = lensModel;
  Exiv2::Blob tiff;
  // This yields only the TIFF bytes, so the header goes in front of them. Its length is given as 6
  // because a plain C string would end at the first zero byte.
  Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, exif);
  // libvips keeps EXIF as a JPEG APP1 payload does: "Exif\0\0", then the TIFF structure.
  std::string exifData("Exif\0\0", 6);
  exifData.append(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  std::string xmpPacket;
  if (depthXmp) {
    Exiv2::XmpParser::initialize();
    if (Exiv2::XmpProperties::prefix("http://ns.google.com/photos/1.0/depthmap/").empty())
      Exiv2::XmpProperties::registerNs("http://ns.google.com/photos/1.0/depthmap/", "GDepth");
    Exiv2::XmpData xmp;
    xmp["Xmp.GDepth.Format"] = "RangeInverse";
    xmp["Xmp.GDepth.Near"] = "0.5";
    Exiv2::XmpParser::encode(xmpPacket, xmp);
  }
  try {
    vips::VImage picture = vips::VImage::black(96, 72, vips::VImage::option()->set("bands", 3)) + 120;
    picture =
        picture.cast(VIPS_FORMAT_UCHAR).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The image keeps pointers to the bytes, which outlive it in this function.
    picture.set("exif-data", nullptr, exifData.data(), exifData.size());
    // The packet stays empty without depthXmp, and then the picture carries no XMP field.
    if (!xmpPacket.empty()) picture.set("xmp-data", nullptr, xmpPacket.data(), xmpPacket.size());
    picture.heifsave(file.c_str(), vips::VImage::option()->set("Q", 80));
  } catch (const vips::VError&) {
    vips_error_clear();
    return false;
  }
  return fs::exists(file);
}

// Imports whatever is in the photos folder, so files a test put there beforehand go in along with
// the list. A failed open or import throws, which stops the test before it checks a half-built
// library.
Built buildLibrary(const TempFolder& folder, const std::vector<Photo>& list, int authorizationStatus) {
  for (const auto& photo : list) writePhoto(folder / ("photos/" + photo.name), photo);
  // With an empty list no writePhoto call has made the folder, and importing a missing folder is
  // an error.
  fs::create_directories(folder / "photos");
  auto library = photos::Library::open(folder / "library", photos::Library::OpenMode::create);
  if (!library) throw std::runtime_error(library.error().message);
  (void)(*library)->setAuthorizationStatus(authorizationStatus);
  auto summary = photos::importFolder(**library, folder / "photos");
  if (!summary) throw std::runtime_error(summary.error().message);
  return {*library, *summary};
}

Photo plain(const std::string& name, int width, int height, const std::string& date, int shade) {
  Photo photo;
  photo.name = name;
  photo.width = width;
  photo.height = height;
  photo.dateTimeOriginal = date;
  photo.shade = shade;
  return photo;
}

Photo selfie(const std::string& name, const std::string& date, int shade) {
  Photo photo = plain(name, 48, 64, date, shade);
  photo.make = "Test Phone";
  photo.lensModel = "Test Phone front camera 2.7mm f/2.2";
  return photo;
}

Photo depthPhoto(const std::string& name, const std::string& date, int shade) {
  Photo photo = plain(name, 64, 48, date, shade);
  photo.depthXmp = true;
  return photo;
}

Photo longExposure(const std::string& name, const std::string& date, int shade) {
  Photo photo = plain(name, 64, 48, date, shade);
  // A numerator and a denominator: 2/1 is two seconds.
  photo.exposureTime = std::pair{2, 1};
  return photo;
}

}  // namespace fixture

#pragma GCC diagnostic pop
