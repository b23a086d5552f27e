#pragma once
// The JPEG path of the decoders (internal): libjpeg-turbo on the calling thread, scaled in the
// DCT to the smallest size that still covers the fitted size, then area-averaged to it as the
// rows come, its EXIF orientation and colour profile applied to the result. Data cut short or
// corrupt is an Error: libjpeg's "corrupt data" warnings count as errors here. The same reader
// also hands its rows, as stored, to a caller that streams them (decodeJpegRows).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "imaging/Codecs.h"
#include "imaging/Reduce.h"

namespace imaging::detail {

// The image, or an Error naming `what`; nullopt for a JPEG this path leaves to libvips (CMYK).
// Exported for the fuzz harness that feeds this path directly.
VELORA_EXPORT std::optional<foundation::Result<Image>> decodeJpeg(std::span<const std::uint8_t> bytes,
                                                                  const std::string& what, DecodeOptions options);

foundation::Result<ImageHeader> readJpegHeader(std::span<const std::uint8_t> bytes, const std::string& what);

// What a JPEG's header says, for a caller that takes its rows as they are stored.
struct JpegLayout {
  PixelSize stored;               // as the file stores it, before orientation
  int orientation = 1;            // EXIF orientation, 1..8
  bool cmyk = false;              // CMYK or YCCK: decodeJpegRows delivers no rows for these
  std::vector<std::uint8_t> icc;  // the embedded colour profile, or empty
  // The APP1 segments (EXIF, XMP, extended XMP) in file order, each its payload; valid until
  // decodeJpegRows returns.
  std::vector<std::span<const std::uint8_t>> app1;
};

// Takes a JPEG's rows as they are decoded, top to bottom, as stored: no orientation and no
// profile applied. Called on the decoding thread, between libjpeg's calls; must not throw.
class JpegRowSink {
 public:
  virtual ~JpegRowSink() = default;
  // Before any pixel is decoded: true to take the rows, false to stop here.
  virtual bool begin(const JpegLayout& layout) = 0;
  // The next `count` rows of layout.stored.width opaque RGBA pixels, one after another; the
  // sink may change them in place.
  virtual void rows(std::uint8_t* pixels, int count) = 0;
};

// Decodes `bytes` into `sink` `bandRows` rows at a time (the last band may be shorter; the
// picture is never held whole). OK when the sink declined or took every row; an Error naming
// `what` for data cut short or corrupt and for a picture over the pixel limit (checked before
// begin()). A CMYK JPEG is offered to begin() with `cmyk` set, and declined by any sink that
// wants rows.
foundation::Status decodeJpegRows(std::span<const std::uint8_t> bytes, const std::string& what, JpegRowSink& sink,
                                  int bandRows);

}  // namespace imaging::detail
