#pragma once
// What a virtual camera sees: a still picture from a file, or a generated scene that moves
// with the process clock. Frames are 3:4 portrait. Thread-safe.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "capture/CameraFeed.h"
#include "foundation/Export.h"
#include "imaging/Image.h"

namespace capture {

class VELORA_EXPORT FrameSource : public CameraFeed {
 public:
  // A source over `file` (decoded on first use; a file that does not decode gives the scene
  // and a diagnostic), or the generated scene when there is no file.
  explicit FrameSource(std::optional<std::filesystem::path> file);

  // The picture now, with `bias` EV applied (each stop doubles or halves the light).
  imaging::Image frame(bool full, float bias) const override;

  // Pixel sizes of the frames.
  static constexpr int kStillWidth = 1536, kStillHeight = 2048;
  static constexpr int kPreviewWidth = 480, kPreviewHeight = 640;

 private:
  void load() const;
  std::optional<std::filesystem::path> file_;
  mutable std::once_flag loaded_;
  mutable imaging::Image still_, preview_;  // set once in load() when the file decodes
};

}  // namespace capture
