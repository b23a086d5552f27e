// Streamed edits: the JPEG reader hands bands of rows to the edit, and the edit to the JPEG
// encoder, so the picture passes through a band at a time and stays in the processor's caches.
#include <algorithm>

#include "foundation/AtomicFile.h"
#include "imaging/Codecs.h"
#include "imaging/JpegDecode.h"
#include "imaging/JpegEncode.h"
#include "imaging/WorkerPool.h"

namespace imaging {

namespace {

// A band stays in the caches on one thread; split over several, it is taller so that each part
// outweighs handing it out.
constexpr int kBandRows = 16;
constexpr int kThreadedBandRows = 64;
constexpr std::size_t kRowsPerPart = 4;

class EditingSink : public detail::JpegRowSink {
 public:
  EditingSink(const CIPixelOperation& edit, int quality, std::size_t threads)
      : edit_(edit), quality_(quality), threads_(threads) {}

  bool begin(const detail::JpegLayout& layout) override {
    if (layout.cmyk || layout.orientation != 1 || !layout.icc.empty()) return false;
    width_ = layout.stored.width;
    taken_ = true;
    encoder_.start(layout.stored.width, layout.stored.height, quality_, layout.app1);
    return true;
  }

  void rows(std::uint8_t* pixels, int count) override {
    const std::size_t rowPixels = static_cast<std::size_t>(width_);
    if (threads_ > 1) {
      WorkerPool::shared().parallelFor(
          static_cast<std::size_t>(count), kRowsPerPart,
          [&](std::size_t begin, std::size_t end) {
            std::uint8_t* part = pixels + begin * rowPixels * 4;
            edit_.apply(part, part, (end - begin) * rowPixels);
          },
          threads_);
    } else {
      edit_.apply(pixels, pixels, rowPixels * static_cast<std::size_t>(count));
    }
    encoder_.write(pixels, count);
  }

  bool taken() const { return taken_; }
  detail::JpegEncoder& encoder() { return encoder_; }

 private:
  const CIPixelOperation& edit_;
  const int quality_;
  const std::size_t threads_;
  int width_ = 0;
  bool taken_ = false;
  detail::JpegEncoder encoder_;
};

}  // namespace

std::optional<foundation::Result<std::vector<std::uint8_t>>> editJpegStreamed(const std::filesystem::path& file,
                                                                              const CIPixelOperation& edit,
                                                                              const StreamedEditOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return foundation::Error{file.string() + ": no such file"};
  auto text = foundation::readWholeFile(file);
  if (!text) return foundation::Error{text.error().message};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  if (sniffDecodedFormat(bytes) != DecodedFormat::jpeg) return std::nullopt;
  const std::size_t threads = std::max<std::size_t>(1, options.threads);
  EditingSink sink(edit, detail::jpegQuality(options.quality), threads);
  const int bandRows = threads > 1 ? kThreadedBandRows : kBandRows;
  if (auto decoded = detail::decodeJpegRows(bytes, file.string(), sink, bandRows); !decoded) return decoded.error();
  if (!sink.taken()) return std::nullopt;
  auto encoded = sink.encoder().finish();
  if (!encoded) return foundation::Error{file.string() + ": " + encoded.error().message};
  return encoded;
}

}  // namespace imaging
