#pragma once
// ffmpeg's lut3d filter in a filter graph fed one prepared frame per run: the same cube from
// a .cube file, on planar float (gbrpf32, its fastest form) or packed RGBA8.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Image.h"

namespace lutbench {

// Writes `cube` (red fastest) as a .cube file.
void writeCubeFile(const std::filesystem::path& file, const std::vector<float>& cube, int dimension);

class FfmpegPeer {
 public:
  enum class Format { planarFloat, packedRGBA };
  // `interpolation` is "trilinear" or "tetrahedral"; threads = 1 for one thread.
  FfmpegPeer(const std::filesystem::path& cubeFile, const imaging::Image& photo, Format format,
             const std::string& interpolation, int threads);
  ~FfmpegPeer();
  // Filters the prepared frame once.
  void run();
  bool ok() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lutbench
