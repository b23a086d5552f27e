#pragma once
// Small photo libraries for tests, built by code in a temporary folder: flat-colour JPEGs
// (any size encodes small and fast) with the EXIF/XMP a case needs, imported for real.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "photos/Importer.h"
#include "photos/Library.h"

namespace fixture {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct Photo {
  std::string name;  // file name under the photo folder
  int width = 64;
  int height = 48;
  std::optional<std::string> dateTimeOriginal;  // "2026:05:01 10:00:00"
  std::string make;
  std::string model;
  std::string lensModel;
  std::optional<std::pair<int, int>> exposureTime;  // rational seconds
  bool depthXmp = false;
  int orientation = 0;                       // EXIF orientation, 0 for none
  int shade = 128;                           // grey level, so photos of one size differ in content
  std::optional<std::array<int, 3>> colour;  // a flat colour instead of the grey
  std::vector<std::uint8_t> icc;             // an embedded colour profile, if any
};

// Writes the photo as a JPEG at `file`.
void writePhoto(const std::filesystem::path& file, const Photo& photo);

// Writes a flat-colour HEIC at `file`. False when this libvips cannot write HEIC.
bool writeHeic(const std::filesystem::path& file, int width, int height, int shade);

// Writes a HEIC as a phone's front camera saves it: EXIF with the date taken (and its offset)
// and the lens, and a depth map's XMP. False when this libvips cannot write HEIC.
bool writePhoneHeic(const std::filesystem::path& file, const std::string& dateTimeOriginal,
                    const std::string& offsetTimeOriginal, const std::string& lensModel, bool depthXmp);

// A library in <folder>/library with `photos` imported from <folder>/photos and the status set.
struct Built {
  std::shared_ptr<photos::Library> library;
  photos::ImportSummary summary;
};
Built buildLibrary(const TempFolder& folder, const std::vector<Photo>& photos, int authorizationStatus = 3);

// Convenience makers.
Photo plain(const std::string& name, int width, int height, const std::string& date, int shade = 128);
Photo selfie(const std::string& name, const std::string& date, int shade = 128);
Photo depthPhoto(const std::string& name, const std::string& date, int shade = 128);
Photo longExposure(const std::string& name, const std::string& date, int shade = 128);

}  // namespace fixture
