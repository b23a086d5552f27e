// Streamed edits: the JPEG reader hands bands of rows to the edit, and the edit to the JPEG
// encoder, so the picture passes through a band at a time and stays in the processor's caches.
// With more than one thread the encoder runs on a thread of its own, a few bands behind the
// reader, and the edit of each band is split over the worker pool.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "foundation/AtomicFile.h"
#include "foundation/ThreadAnnotations.h"
#include "imaging/Codecs.h"
#include "imaging/JpegDecode.h"
#include "imaging/JpegEncode.h"
#include "imaging/ProfileTransform.h"
#include "imaging/WorkerPool.h"

namespace imaging {

namespace {

// A band stays in the caches on one thread; split over several, it is taller so that each part
// outweighs handing it out.
constexpr int kBandRows = 16;
constexpr int kThreadedBandRows = 64;
constexpr std::size_t kRowsPerPart = 4;
constexpr std::size_t kBandsInFlight = 4;
// Larger than any camera's photo; a larger file is refused rather than read whole.
constexpr std::size_t kLargestPhotoFile = std::size_t{1} << 30;

// Encodes bands on its own thread, in the order they are pushed. push() is called from one
// thread; the encoder is used by the encoding thread only until finish() returns.
class EncodingThread {
 public:
  EncodingThread(detail::JpegEncoder& encoder, std::size_t rowBytes, int bandRows)
      : encoder_(encoder), rowBytes_(rowBytes), slots_(kBandsInFlight) {
    for (Slot& slot : slots_) slot.pixels.resize(rowBytes * static_cast<std::size_t>(bandRows));
    thread_ = std::thread([this] { run(); });
  }
  ~EncodingThread() { finish(); }
  EncodingThread(const EncodingThread&) = delete;
  EncodingThread& operator=(const EncodingThread&) = delete;

  // Copies `count` rows (at most the band's) for the encoder, once a band buffer is free.
  void push(const std::uint8_t* pixels, int count) {
    std::size_t index;
    {
      foundation::MutexLock lock(mutex_);
      changed_.wait(lock.native(), [this]() REQUIRES(mutex_) { return filled_ < slots_.size(); });
      index = (next_ + filled_) % slots_.size();
    }
    // The slot is the pusher's until it is counted as filled.
    std::memcpy(slots_[index].pixels.data(), pixels, rowBytes_ * static_cast<std::size_t>(count));
    slots_[index].rows = count;
    {
      foundation::MutexLock lock(mutex_);
      ++filled_;
    }
    changed_.notify_all();
  }

  // Returns once every pushed band is encoded and the thread has ended.
  void finish() {
    if (!thread_.joinable()) return;
    {
      foundation::MutexLock lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  struct Slot {
    std::vector<std::uint8_t> pixels;
    int rows = 0;
  };

  void run() {
    for (;;) {
      std::size_t index;
      {
        foundation::MutexLock lock(mutex_);
        changed_.wait(lock.native(), [this]() REQUIRES(mutex_) { return filled_ > 0 || closing_; });
        if (filled_ == 0) return;
        index = next_;
      }
      encoder_.write(slots_[index].pixels.data(), slots_[index].rows);
      {
        foundation::MutexLock lock(mutex_);
        next_ = (next_ + 1) % slots_.size();
        --filled_;
      }
      changed_.notify_all();
    }
  }

  detail::JpegEncoder& encoder_;
  const std::size_t rowBytes_;
  std::vector<Slot> slots_;  // a ring: slots next_ .. next_ + filled_ - 1 wait for the encoder
  foundation::Mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ GUARDED_BY(mutex_) = 0;
  std::size_t filled_ GUARDED_BY(mutex_) = 0;
  bool closing_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

class EditingSink : public detail::JpegRowSink {
 public:
  // Writes the result to memory, or to `descriptor` when it is one.
  EditingSink(const CIPixelOperation& edit, int quality, std::size_t threads, int bandRows, int descriptor = -1)
      : edit_(edit), quality_(quality), threads_(threads), bandRows_(bandRows), encoder_(descriptor) {}

  bool begin(const detail::JpegLayout& layout) override {
    if (layout.cmyk || layout.orientation != 1) return false;
    if (!layout.icc.empty()) {
      toSRGB_ = detail::ProfileTransform::toSRGB(layout.icc);
      if (!toSRGB_) return false;  // left to the whole-picture path, which decides what to do with it
    }
    width_ = layout.stored.width;
    taken_ = true;
    encoder_.start(layout.stored.width, layout.stored.height, quality_, layout.app1);
    if (threads_ > 1) encoding_.emplace(encoder_, static_cast<std::size_t>(width_) * 4, bandRows_);
    return true;
  }

  void rows(std::uint8_t* pixels, int count) override {
    const std::size_t rowPixels = static_cast<std::size_t>(width_);
    // One of the threads encodes; the others share the edit.
    const std::size_t editThreads = threads_ > 1 ? threads_ - 1 : 1;
    if (editThreads > 1) {
      WorkerPool::shared().parallelFor(
          static_cast<std::size_t>(count), kRowsPerPart,
          [&](std::size_t begin, std::size_t end) {
            convertAndEdit(pixels + begin * rowPixels * 4, (end - begin) * rowPixels);
          },
          editThreads);
    } else {
      convertAndEdit(pixels, rowPixels * static_cast<std::size_t>(count));
    }
    if (encoding_) {
      encoding_->push(pixels, count);
    } else {
      encoder_.write(pixels, count);
    }
  }

  bool taken() const { return taken_; }

  // The file (empty when written to a descriptor), once every band is encoded.
  foundation::Result<std::vector<std::uint8_t>> finish() {
    if (encoding_) encoding_->finish();
    return encoder_.finish();
  }

 private:
  void convertAndEdit(std::uint8_t* pixels, std::size_t count) const {
    if (toSRGB_) toSRGB_->apply(pixels, count);
    edit_.apply(pixels, pixels, count);
  }

  const CIPixelOperation& edit_;
  const int quality_;
  const std::size_t threads_;
  const int bandRows_;
  int width_ = 0;
  bool taken_ = false;
  std::unique_ptr<detail::ProfileTransform> toSRGB_;  // for a picture with a colour profile
  detail::JpegEncoder encoder_;
  std::optional<EncodingThread> encoding_;  // after encoder_: ends before it
};

}  // namespace

namespace {

// The streamed edit of `file`, written to memory or to `descriptor` (see EditingSink).
std::optional<foundation::Result<std::vector<std::uint8_t>>> streamEdit(const std::filesystem::path& file,
                                                                        const CIPixelOperation& edit,
                                                                        const StreamedEditOptions& options,
                                                                        int descriptor) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return foundation::Error{file.string() + ": no such file"};
  auto text = foundation::readWholeFile(file, kLargestPhotoFile);
  if (!text) return foundation::Error{text.error().message};
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  if (sniffDecodedFormat(bytes) != DecodedFormat::jpeg) return std::nullopt;
  const std::size_t threads = std::max<std::size_t>(1, options.threads);
  const int bandRows = threads > 1 ? kThreadedBandRows : kBandRows;
  EditingSink sink(edit, detail::jpegQuality(options.quality), threads, bandRows, descriptor);
  if (auto decoded = detail::decodeJpegRows(bytes, file.string(), sink, bandRows); !decoded) return decoded.error();
  if (!sink.taken()) return std::nullopt;
  auto encoded = sink.finish();
  if (!encoded) return foundation::Error{file.string() + ": " + encoded.error().message};
  return encoded;
}

}  // namespace

std::optional<foundation::Result<std::vector<std::uint8_t>>> editJpegStreamed(const std::filesystem::path& file,
                                                                              const CIPixelOperation& edit,
                                                                              const StreamedEditOptions& options) {
  return streamEdit(file, edit, options, -1);
}

std::optional<foundation::Status> editJpegStreamed(const std::filesystem::path& file, const CIPixelOperation& edit,
                                                   const StreamedEditOptions& options,
                                                   foundation::AtomicFileWriter& out) {
  auto streamed = streamEdit(file, edit, options, out.descriptor());
  if (!streamed) return std::nullopt;
  if (!*streamed) return foundation::Status(streamed->error());
  return foundation::okStatus();
}

}  // namespace imaging
