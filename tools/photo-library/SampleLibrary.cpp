#include "SampleLibrary.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/Process.h"
#include "imaging/Codecs.h"
#include "photos/Decode.h"
#include "photos/Library.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace tool {

namespace fs = std::filesystem;
using foundation::Error;

namespace {

enum class Kind { frontCamera, depth, longExposure };

struct Generated {
  std::string name;
  Kind kind;
  int width;
  int height;
};

// EXIF dates use colons in the date part and carry no time zone, so the time is written as local
// time.
std::string exifDate(double secondsSince1970) {
  std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &parts);
  return text;
}

// A colourful gradient with a bright disc, so each generated photo looks different.
foundation::Result<std::vector<std::uint8_t>> generatedPhoto(const std::string& name, int width, int height, int seed) {
  const double phase = (seed % 7) / 7.0;
  auto pixels = std::make_shared<imaging::PixelBuffer>(width, height);
  const auto channel = [](double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0)); };
  std::uint8_t* p = pixels->bytes.data();
  for (int row = 0; row < height; ++row) {
    const double y = static_cast<double>(row) / height;
    for (int column = 0; column < width; ++column, p += 4) {
      const double x = static_cast<double>(column) / width;
      const double disc = (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) < 0.04 ? 60 : 0;
      p[0] = channel(x * 200 + 40 * phase + disc);
      p[1] = channel(y * 180 + 60 * (1 - phase) + disc);
      p[2] = channel((1 - x) * 160 + 90 * phase + disc);
      p[3] = 255;
    }
  }
  auto jpeg = imaging::encodeJPEG(*imaging::UIImage::withPixels(std::move(pixels)), 0.85);
  if (!jpeg) return Error{"cannot make " + name + ": " + jpeg.error().message};
  return std::move(*jpeg);
}

// `bytes` with the photo's metadata added.
foundation::Result<std::vector<std::uint8_t>> withMetadata(const std::string& name,
                                                           const std::vector<std::uint8_t>& bytes, Kind kind,
                                                           double date) {
  try {
    Exiv2::XmpParser::initialize();
    if (Exiv2::XmpProperties::prefix("http://ns.google.com/photos/1.0/depthmap/").empty())
      Exiv2::XmpProperties::registerNs("http://ns.google.com/photos/1.0/depthmap/", "GDepth");
    auto image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Photo.DateTimeOriginal"] = exifDate(date);
    exif["Exif.Image.Make"] = "Velora Demo";
    switch (kind) {
      case Kind::frontCamera:
        exif["Exif.Image.Model"] = "Demo Phone";
        exif["Exif.Photo.LensMake"] = "Velora Demo";
        exif["Exif.Photo.LensModel"] = "Demo Phone front camera 2.71mm f/2.2";
        exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 60);
        break;
      case Kind::depth: {
        exif["Exif.Image.Model"] = "Demo Phone";
        exif["Exif.Photo.LensModel"] = "Demo Phone back dual camera 6mm f/2.8";
        exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(1, 120);
        Exiv2::XmpData& xmp = image->xmpData();
        xmp["Xmp.GDepth.Format"] = "RangeInverse";
        xmp["Xmp.GDepth.Near"] = "0.5";
        xmp["Xmp.GDepth.Far"] = "4.0";
        xmp["Xmp.GDepth.Mime"] = "image/jpeg";
        break;
      }
      case Kind::longExposure:
        exif["Exif.Image.Model"] = "Demo Camera";
        exif["Exif.Photo.LensModel"] = "Demo 24mm f/8";
        exif["Exif.Photo.ExposureTime"] = Exiv2::Rational(2, 1);
        break;
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
    return std::vector<std::uint8_t>(written.pData_, written.pData_ + written.size_);
  } catch (const std::exception& error) {
    return Error{"cannot write the metadata of " + name + ": " + error.what()};
  }
}

// Runs a program quietly; true when it exits with 0.
bool run(const std::vector<std::string>& arguments) {
  foundation::SpawnOptions options;
  options.output = options.errors = foundation::SpawnOptions::Stream::null;
  options.searchPath = true;
  auto ran = foundation::runProcess(arguments, options);
  return ran && *ran;
}

void setFileTime(const fs::path& file, double secondsSince1970) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secondsSince1970);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

std::vector<fs::path> wallpapers(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::path& folder : {root, root / "mate" / "nature", root / "mate" / "abstract"}) {
    // Lists one level only and matches lower-case extensions. A folder that is missing sets `ec`,
    // which ends the loop at once; clearing it afterwards lets the next folder be tried.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::string extension = it->path().extension().string();
      if (it->is_regular_file(ec) && (extension == ".jpg" || extension == ".jpeg")) files.push_back(it->path());
    }
    ec.clear();
  }
  // Directory order is unspecified, and the caller derives each photo's age from its position, so
  // sorting keeps the ages repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

foundation::Result<photos::ImportSummary> buildSampleLibrary(const fs::path& folder, const SampleSources& sources,
                                                             const std::function<void(const std::string&)>& say,
                                                             const photos::ImportProgress& progress) {
  VELORA_TRY(auto library, photos::Library::open(folder, photos::Library::OpenMode::create));
  fs::path originals = library->folder() / "Originals";
  std::error_code ec;
  fs::create_directories(originals, ec);
  if (ec) return Error{"cannot create " + originals.string() + ": " + ec.message()};
  double now = foundation::Clock::now().secondsSince1970;
  constexpr double kDay = 86400;

  // Real photographs. Those without a capture date get file times spread over two months.
  auto photos = wallpapers(sources.wallpapers);
  if (photos.empty())
    return Error{"no wallpaper photos under " + sources.wallpapers.string() +
                 " (install lomiri-wallpapers-16.04 and mate-backgrounds)"};
  int copied = 0;
  for (std::size_t i = 0; i < photos.size(); ++i) {
    std::string prefix = photos[i].parent_path().filename().string();
    fs::path target = originals / "photos" / (prefix + "-" + photos[i].filename().string());
    fs::create_directories(target.parent_path(), ec);
    if (fs::exists(target, ec)) continue;
    fs::copy_file(photos[i], target, ec);
    if (ec) return Error{"cannot copy " + photos[i].string() + ": " + ec.message()};
    setFileTime(target, now - kDay * (3 + 2.0 * static_cast<double>(i)));
    ++copied;
  }
  if (say) say(fmt::format("sample: {} photographs ({} new)", photos.size(), copied));

  // Generated photos for the smart albums: 12 front camera, 6 depth, 12 long exposures.
  std::vector<Generated> generated;
  for (int i = 0; i < 12; ++i)
    generated.push_back(
        {fmt::format("selfie-{:02}.jpg", i), Kind::frontCamera, i % 3 == 0 ? 3024 : 1080, i % 3 == 0 ? 4032 : 1440});
  for (int i = 0; i < 6; ++i)
    generated.push_back(
        {fmt::format("portrait-{:02}.jpg", i), Kind::depth, i % 2 == 0 ? 3024 : 1200, i % 2 == 0 ? 4032 : 1600});
  for (int i = 0; i < 12; ++i)
    generated.push_back({fmt::format("long-exposure-{:02}.jpg", i), Kind::longExposure, i % 3 == 0 ? 4032 : 1600,
                         i % 3 == 0 ? 3024 : 1200});
  int made = 0;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    const auto& photo = generated[i];
    fs::path target = originals / "generated" / photo.name;
    fs::create_directories(target.parent_path(), ec);
    if (fs::exists(target, ec)) continue;
    VELORA_TRY(auto pixels, generatedPhoto(photo.name, photo.width, photo.height, static_cast<int>(i)));
    VELORA_TRY(auto bytes, withMetadata(photo.name, pixels, photo.kind, now - kDay * (0.5 + static_cast<double>(i))));
    VELORA_TRY(foundation::writeFileAtomically(target, bytes, 0600));
    ++made;
  }
  if (say) say(fmt::format("sample: {} generated photos ({} new)", generated.size(), made));

  // Short generated videos.
  struct Video {
    const char* name;
    const char* source;
  };
  int videos = 0;
  for (const Video& video : {Video{"testsrc.mp4", "testsrc=duration=2:size=640x360:rate=25"},
                             Video{"testsrc2.mp4", "testsrc2=duration=3:size=480x640:rate=25"},
                             Video{"mandelbrot.mkv", "mandelbrot=size=320x240:rate=25"}}) {
    fs::path target = originals / "videos" / video.name;
    fs::create_directories(target.parent_path(), ec);
    if (fs::exists(target, ec)) {
      ++videos;
      continue;
    }
    fs::path partial = target.parent_path() / (std::string("partial-") + video.name);
    std::time_t created = static_cast<std::time_t>(now - kDay * (1.5 + videos * 4));
    std::tm parts{};
    gmtime_r(&created, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
    if (run({sources.ffmpeg, "-nostdin", "-y", "-f", "lavfi", "-i", video.source, "-t", "2.5", "-pix_fmt", "yuv420p",
             "-metadata", std::string("creation_time=") + stamp, partial.string()})) {
      fs::rename(partial, target, ec);
      ++videos;
    } else {
      fs::remove(partial, ec);
      if (say) say(fmt::format("sample: could not make {} with {}; left out", video.name, sources.ffmpeg));
    }
  }
  if (say) say(fmt::format("sample: {} videos", videos));

  VELORA_TRY(library->setAuthorizationStatus(3));
  return photos::importFolder(*library, originals, {}, progress);
}

}  // namespace tool

#pragma GCC diagnostic pop
