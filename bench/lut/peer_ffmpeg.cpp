/*
 * Runs ffmpeg's lut3d filter over one photo, as a peer to time the project's own kernel against.
 * The .cube file must be written before a peer is made, because the filter loads it during graph
 * setup. The constructor links source, lut3d and sink and fills one input frame; each run() then
 * pushes that frame and pulls one result. The ok flag turns true only after the whole setup has
 * succeeded, and run() may be called only then.
 */
#include "peer_ffmpeg.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace lutbench {

void writeCubeFile(const std::filesystem::path& file, const std::vector<float>& cube, int dimension) {
  std::ofstream out(file);
  out << "LUT_3D_SIZE " << dimension << "\n";
  char line[96];
  // The cast comes first so that the product is computed in size_t; 64 gives 262144 entries.
  const std::size_t entries = static_cast<std::size_t>(dimension) * dimension * dimension;
  for (std::size_t i = 0; i < entries; ++i) {
    // The cube is already red fastest, as the format wants, so entries go out in order. The fourth
    // float of each is left out.
    std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", cube[4 * i], cube[4 * i + 1], cube[4 * i + 2]);
    out << line;
  }
}

// The graph owns the source and sink contexts, while the two frames are freed separately. Null
// defaults let the destructor run after a setup that stopped halfway.
struct FfmpegPeer::State {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AVFrame* input = nullptr;
  AVFrame* output = nullptr;
  std::int64_t pts = 0;
  bool ok = false;
};

FfmpegPeer::FfmpegPeer(const std::filesystem::path& cubeFile, const imaging::Image& photo, Format format,
                       const std::string& interpolation, int threads)
    : state_(std::make_unique<State>()) {
  av_log_set_level(AV_LOG_ERROR);
  State& s = *state_;
  const int width = photo->pixelWidth(), height = photo->pixelHeight();
  const AVPixelFormat pixelFormat = format == Format::planarFloat ? AV_PIX_FMT_GBRPF32 : AV_PIX_FMT_RGBA;
  s.graph = avfilter_graph_alloc();
  // Must be set before filters are added to the graph.
  s.graph->nb_threads = threads;
  char args[256];
  std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width, height,
                static_cast<int>(pixelFormat));
  AVFilterContext* lut = nullptr;
  const std::string lutArgs = "file=" + cubeFile.string() + ":interp=" + interpolation;
  // Stops at the first failure and leaves ok false. Configuring comes last, since it checks the
  // links and settles the formats.
  if (avfilter_graph_create_filter(&s.source, avfilter_get_by_name("buffer"), "in", args, nullptr, s.graph) < 0 ||
      avfilter_graph_create_filter(&lut, avfilter_get_by_name("lut3d"), "lut", lutArgs.c_str(), nullptr, s.graph) < 0 ||
      avfilter_graph_create_filter(&s.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, s.graph) < 0 ||
      avfilter_link(s.source, 0, lut, 0) < 0 || avfilter_link(lut, 0, s.sink, 0) < 0 ||
      avfilter_graph_config(s.graph, nullptr) < 0) {
    return;
  }
  s.input = av_frame_alloc();
  s.output = av_frame_alloc();
  s.input->format = pixelFormat;
  s.input->width = width;
  s.input->height = height;
  // Format and size must be set before this call. Rows may be padded for the 64-byte alignment:
  // 612 pixels need 2448 bytes but take at least 2496, hence the row-by-row copy by linesize.
  if (av_frame_get_buffer(s.input, 64) < 0) return;
  const imaging::PixelBuffer& pixels = *photo->pixels();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.row(y);
    if (format == Format::packedRGBA) {
      std::copy(row, row + 4 * width, s.input->data[0] + static_cast<std::ptrdiff_t>(y) * s.input->linesize[0]);
      continue;
    }
    // gbrp plane order: green, blue, red.
    auto* g = reinterpret_cast<float*>(s.input->data[0] + static_cast<std::ptrdiff_t>(y) * s.input->linesize[0]);
    auto* b = reinterpret_cast<float*>(s.input->data[1] + static_cast<std::ptrdiff_t>(y) * s.input->linesize[1]);
    auto* r = reinterpret_cast<float*>(s.input->data[2] + static_cast<std::ptrdiff_t>(y) * s.input->linesize[2]);
    for (int x = 0; x < width; ++x) {
      r[x] = row[4 * x] / 255.0f;
      g[x] = row[4 * x + 1] / 255.0f;
      b[x] = row[4 * x + 2] / 255.0f;
    }
  }
  s.ok = true;
}

// The free functions accept null, so this also suits a failed setup.
FfmpegPeer::~FfmpegPeer() {
  av_frame_free(&state_->input);
  av_frame_free(&state_->output);
  avfilter_graph_free(&state_->graph);
}

bool FfmpegPeer::ok() const { return state_->ok; }

void FfmpegPeer::run() {
  State& s = *state_;
  s.input->pts = s.pts++;
  // KEEP_REF leaves the input frame with its pixels; without it the source would take them over
  // and the next run would have none.
  if (av_buffersrc_add_frame_flags(s.source, s.input, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
      av_buffersink_get_frame(s.sink, s.output) < 0) {
    throw std::runtime_error("ffmpeg lut3d run failed");
  }
  av_frame_unref(s.output);
}

}  // namespace lutbench
