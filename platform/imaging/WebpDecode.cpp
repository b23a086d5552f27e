// The direct WebP path: one still picture without a colour profile or EXIF (orientation) is all
// layout, so libwebp decodes it straight to RGBA, premultiplied here as libvips' path does it.
#include "imaging/WebpDecode.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "imaging/DecodeSupport.h"
#include "imaging/Reduce.h"

namespace imaging::detail {

using foundation::Error;
using foundation::Result;

namespace {

// The picture's features when it is a still WebP with no ICC or EXIF chunk; nullopt otherwise.
std::optional<WebPBitstreamFeatures> plainFeatures(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK || features.has_animation)
    return std::nullopt;
  WebPData data{bytes.data(), bytes.size()};
  // A partial demux reads the chunk headers that are there; the flags come from the VP8X chunk.
  std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemuxPartial(&data, nullptr), &WebPDemuxDelete);
  if (!demux) return std::nullopt;
  const std::uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
  if (flags & (ICCP_FLAG | EXIF_FLAG | ANIMATION_FLAG)) return std::nullopt;
  return features;
}

}  // namespace

std::optional<Result<ImageHeader>> readPlainWebpHeader(std::span<const std::uint8_t> bytes, const std::string&) {
  const auto features = plainFeatures(bytes);
  if (!features) return std::nullopt;
  return Result<ImageHeader>(ImageHeader{DecodedFormat::webp, features->width, features->height});
}

std::optional<Result<Image>> decodePlainWebp(std::span<const std::uint8_t> bytes, const std::string& what,
                                             DecodeOptions options) {
  const auto features = plainFeatures(bytes);
  if (!features) return std::nullopt;
  if (auto refusal = overPixelLimit(what, static_cast<std::uint64_t>(features->width),
                                    static_cast<std::uint64_t>(features->height))) {
    return Result<Image>(Error{*refusal});
  }
  const PixelSize stored{features->width, features->height};
  const PixelSize target = fittedSize(stored, {options.fitWidth, options.fitHeight});
  auto whole = std::make_shared<PixelBuffer>(stored.width, stored.height, PixelBuffer::Uninitialized{});
  const int stride = stored.width * 4;
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), whole->bytes.data(), whole->bytes.size(), stride))
    return Result<Image>(Error{what + ": cannot decode: libwebp refused the picture data"});
  if (features->has_alpha) premultiplyPixels(whole->bytes.data(), whole->bytes.size() / 4);
  if (target == stored) return Result<Image>(UIImage::withPixels(std::move(whole), validScale(options.scale)));
  auto pixels = std::make_shared<PixelBuffer>(target.width, target.height);
  AreaReducer reducer(stored, *pixels);
  for (int y = 0; y < stored.height; ++y) {
    std::memcpy(reducer.nextRow(), whole->row(y), static_cast<std::size_t>(stride));
    reducer.rowWritten();
  }
  return Result<Image>(UIImage::withPixels(std::move(pixels), validScale(options.scale)));
}

}  // namespace imaging::detail
