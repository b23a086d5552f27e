// make-assets: draws the bundle pictures of both extensions. Writes the 54 LUT images
// film0.png .. film53.png and placeholder, logoTheme and logoVelora into the widget bundle, and
// the stickers 0.png .. 31.png and OrangeTumb.png into the message bundle. Every LUT is decoded
// back and checked against the LUT layout before anything is written; any failure ends the run
// with a message naming the file and exit status 1.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Artwork.h"
#include "LookLut.h"
#include "LutImage.h"
#include "Stickers.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "imaging/Codecs.h"
#include "imaging/Start.h"
#include "imaging/WorkerPool.h"

namespace {

using foundation::Error;
using foundation::Result;
using foundation::Status;

// lutOutputs refuses a looks table with any other number of rows before it draws anything.
constexpr std::size_t kLookCount = 54;

struct Output {
  std::filesystem::path file;
  std::vector<std::uint8_t> png;
};

// `name` serves only to prefix the error text, so callers pass whatever tells the user which
// picture failed. The buffer is moved out of the encoder's result rather than copied.
Result<std::vector<std::uint8_t>> png(const imaging::Image& image, int compression, const std::string& name) {
  auto bytes = imaging::encodePNG(*image, compression);
  if (!bytes) return Error{name + ": " + bytes.error().message};
  return std::move(*bytes);
}

// The encoded LUT decodes to the layout and the table that were drawn.
Status checkLut(const std::vector<std::uint8_t>& bytes, const imaging::UIImage& drawn, const std::string& name) {
  auto decoded = imaging::decodeImageData(bytes);
  if (!decoded) return Error{name + ": does not decode: " + decoded.error().message};
  if (auto tiles = lut::lutTilesAcross(*decoded); !tiles) {
    return Error{name + ": not a valid LUT image: " + tiles.error().message};
  }
  if ((*decoded)->pixels()->bytes != drawn.pixels()->bytes) return Error{name + ": decodes to other pixels than drawn"};
  return foundation::okStatus();
}

// Runs job(i) for i in 0..count-1 on the imaging pool and this thread; each job writes only
// its own slot.
template <class Job>
void parallelFor(std::size_t count, const Job& job) {
  imaging::WorkerPool::shared().parallelFor(count, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) job(i);
  });
}

// The first Error of `results`, or their values in order.
Result<std::vector<Output>> collect(std::vector<std::optional<Result<Output>>>& results) {
  // Every slot must be filled, which parallelFor ensures by running each index. Errors are picked
  // by index and not by time of failure, so the same failures give the same message on each run.
  // The values are moved out of `results`.
  std::vector<Output> outputs;
  for (auto& result : results) {
    if (!result->ok()) return result->error();
    outputs.push_back(std::move(result->value()));
  }
  return outputs;
}

Result<std::vector<Output>> lutOutputs(const std::filesystem::path& looksFile, const std::filesystem::path& dir,
                                       int compression) {
  VELORA_TRY(std::vector<assets::Look> looks, assets::readLooks(looksFile));
  if (looks.size() != kLookCount) {
    return Error{looksFile.string() + ": " + std::to_string(looks.size()) + " looks; the bundle needs exactly " +
                 std::to_string(kLookCount)};
  }
  // Gives, for row 3, "film3.png (" followed by the look's name and ")", so an error points to
  // both the file and the row of the table.
  auto nameOf = [&](std::size_t i) { return "film" + std::to_string(i) + ".png (" + looks[i].name + ")"; };
  // Both vectors get their full size before the threads start: growing them while jobs write would
  // move the slots. The optionals start empty, to be filled by the jobs.
  std::vector<imaging::Image> drawn(looks.size());
  std::vector<std::optional<Result<Output>>> results(looks.size());
  parallelFor(looks.size(), [&](std::size_t i) {
    drawn[i] = assets::renderLookLut(assets::lookTransforms(looks[i]));
    auto bytes = png(drawn[i], compression, nameOf(i));
    if (!bytes) {
      // A return here would leave only this job, not lutOutputs, so the error goes into the slot
      // for collect to find.
      results[i] = bytes.error();
    } else if (auto checked = checkLut(*bytes, *drawn[i], nameOf(i)); !checked) {
      results[i] = checked.error();
    } else {
      results[i] = Output{dir / ("film" + std::to_string(i) + ".png"), std::move(*bytes)};
    }
  });
  // Compares each pair once, 54 * 53 / 2 = 1431 at most. Every drawn[i] is set even if its
  // encoding failed, because the job assigns it first. A duplicate is therefore reported ahead of
  // any encoding error.
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (drawn[j]->pixels()->bytes == drawn[i]->pixels()->bytes) {
        return Error{nameOf(i) + ": the same table as " + nameOf(j) + "; give the look its own parameters in " +
                     looksFile.string()};
      }
    }
  }
  return collect(results);
}

Result<std::vector<Output>> artworkOutputs(const std::filesystem::path& widgetDir,
                                           const std::filesystem::path& messageDir) {
  struct Picture {
    std::filesystem::path file;
    imaging::Image image;
  };
  // The pictures are drawn one after another on the calling thread; only the PNG encoding below
  // runs in parallel. With the stickers the list holds 4 + 32 = 36 entries.
  std::vector<Picture> pictures = {
      {widgetDir / "placeholder.png", assets::drawPlaceholder()},
      {widgetDir / "logoTheme.png", assets::drawLogoTheme()},
      {widgetDir / "logoVelora.png", assets::drawLogoVelora()},
      {messageDir / "OrangeTumb.png", assets::drawSliderThumb()},
  };
  for (int i = 0; i < assets::kStickerCount; ++i) {
    pictures.push_back({messageDir / (std::to_string(i) + ".png"), assets::drawSticker(i)});
  }
  std::vector<std::optional<Result<Output>>> results(pictures.size());
  parallelFor(pictures.size(), [&](std::size_t i) {
    auto bytes = png(pictures[i].image, 6, pictures[i].file.filename().string());
    // Both arms are wrapped in Result<Output> because the conditional operator needs one common
    // type.
    results[i] = bytes ? Result<Output>(Output{pictures[i].file, std::move(*bytes)}) : Result<Output>(bytes.error());
  });
  return collect(results);
}

Status writeAll(const std::vector<Output>& outputs) {
  for (const Output& output : outputs) {
    std::error_code ec;
    // A folder that already exists is not an error here, so repeating the call for each output is
    // harmless.
    std::filesystem::create_directories(output.file.parent_path(), ec);
    if (ec) return Error{output.file.parent_path().string() + ": cannot create the folder: " + ec.message()};
    if (auto written = foundation::writeFileAtomically(output.file, output.png); !written) return written.error();
  }
  return foundation::okStatus();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draws the LUT images, logos, placeholder, stickers and slider thumb of the two bundles."};
  std::filesystem::path looks, widgetDir, messageDir;
  int lutCompression = 0;  // stored: the form libvips decodes fastest
  app.add_option("--looks", looks, "the looks table (JSON)")->required()->check(CLI::ExistingFile);
  app.add_option("--widget-bundle", widgetDir, "folder of the widget extension's bundle")->required();
  app.add_option("--message-bundle", messageDir, "folder of the message extension's bundle")->required();
  app.add_option("--lut-compression", lutCompression, "zlib level of the LUT images, 0..9")->check(CLI::Range(0, 9));
  CLI11_PARSE(app, argc, argv);
  if (auto started = imaging::start(); !started) {
    foundation::Log::diagnostic("make-assets: " + started.error().message);
    return 1;
  }

  auto luts = lutOutputs(looks, widgetDir, lutCompression);
  if (!luts) {
    foundation::Log::diagnostic("make-assets: " + luts.error().message);
    return 1;
  }
  auto artwork = artworkOutputs(widgetDir, messageDir);
  if (!artwork) {
    foundation::Log::diagnostic("make-assets: " + artwork.error().message);
    return 1;
  }
  for (const auto* outputs : {&*luts, &*artwork}) {
    if (auto written = writeAll(*outputs); !written) {
      foundation::Log::diagnostic("make-assets: " + written.error().message);
      return 1;
    }
  }
  return 0;
}
