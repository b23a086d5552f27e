#pragma once
// Image codecs: decoding the formats the platform reads (JPEG, PNG, HEIC/HEIF, WebP, and TIFF,
// which the lut tool writes LUT images in), told by their content, never by a file's name, to
// the platform image; encoding the platform image. Every function is thread-safe and reports
// failure as an Error naming the file (or "image data") and the reason; none throws. Each needs
// the image library started (imaging::start, from the program's main): until then every
// picture that needs libvips is an Error saying so. libvips itself is loaded only for the
// pictures that need it (see Start.h).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/Export.h"
#include "foundation/Result.h"
#include "imaging/CIPixelOperation.h"
#include "imaging/Image.h"

namespace imaging {

// The formats the decoders read.
enum class DecodedFormat { jpeg, png, heif, webp, tiff };

// "JPEG", "PNG", "HEIF", "WebP", "TIFF".
VELORA_EXPORT const char* formatName(DecodedFormat format);

// The format `bytes` (the start of a file: 32 bytes are enough) are in, or nullopt when they are
// none of the formats decoded here.
VELORA_EXPORT std::optional<DecodedFormat> sniffDecodedFormat(std::span<const std::uint8_t> bytes);

struct DecodeOptions {
  double scale = 1.0;  // the image's scale: its size in points is its size in pixels / scale
  // The picture fitted into fitWidth x fitHeight pixels (upright, aspect kept, never enlarged);
  // 0 on either side decodes the whole picture. JPEGs are scaled as they are decoded.
  int fitWidth = 0;
  int fitHeight = 0;
};

// Decodes a file to premultiplied sRGB RGBA8 with its EXIF orientation applied. Grey, palette,
// CMYK and 16-bit images are converted; a picture with an embedded colour profile is converted
// to sRGB, one without is taken as sRGB. Refuses, before any pixel is decoded, a format not
// decoded here and an image whose width * height exceeds decodePixelLimit(). A truncated or
// corrupt file is an Error, never a partly decoded image.
VELORA_EXPORT foundation::Result<Image> decodeImageFile(const std::filesystem::path& file, DecodeOptions options = {});
// The same for encoded bytes in memory; `bytes` is only read during the call.
VELORA_EXPORT foundation::Result<Image> decodeImageData(std::span<const std::uint8_t> bytes,
                                                        DecodeOptions options = {});

// What a picture's header says, read without decoding any pixel: its format and its upright
// size (EXIF orientation applied). Fails on a format not decoded here and on an unreadable
// header; the pixel limit is not checked.
struct ImageHeader {
  DecodedFormat format = DecodedFormat::jpeg;
  int width = 0;
  int height = 0;
};
VELORA_EXPORT foundation::Result<ImageHeader> readImageHeader(const std::filesystem::path& file);
VELORA_EXPORT foundation::Result<ImageHeader> readImageHeaderData(std::span<const std::uint8_t> bytes);

// The largest width * height that decoding accepts. Default 250,000,000 pixels, or the value of
// the environment variable VELORA_DECODE_PIXEL_LIMIT (read once, on first use).
VELORA_EXPORT std::uint64_t decodePixelLimit();
VELORA_EXPORT void setDecodePixelLimit(std::uint64_t pixels);

// PNG at zlib `compression` 0..9 (clamped), no interlace, no row filter. An image whose pixels
// are all opaque is written as RGB, any other as RGBA (un-premultiplied, as PNG stores it).
// The empty image is an Error.
VELORA_EXPORT foundation::Result<std::vector<std::uint8_t>> encodePNG(const UIImage& image, int compression = 6);

// JPEG at `quality` 0..1: values above 1 count as 1, below 0 (or NaN) as 0; the libjpeg quality
// is round(quality * 100) clamped to 1..100. JPEG has no alpha, so the image is composited over
// black. The empty image is an Error.
VELORA_EXPORT foundation::Result<std::vector<std::uint8_t>> encodeJPEG(const UIImage& image, double quality);

// The file formats an image can be written in.
enum class ImageFormat { png, jpeg, tiff, webp };

// The format a file name asks for by its extension (.png, .jpg / .jpeg, .tif / .tiff, .webp, in
// any case); nullopt for any other name.
VELORA_EXPORT std::optional<ImageFormat> imageFormatForFile(const std::filesystem::path& file);

// "PNG", "JPEG", "TIFF", "WebP".
VELORA_EXPORT const char* formatName(ImageFormat format);

// The metadata blocks that travel from an original to an edited copy of it.
struct ImageMetadata {
  std::vector<std::uint8_t> exif;  // the EXIF block as the file holds it, or empty
  std::vector<std::uint8_t> xmp;   // the XMP packet, or empty
};

// The EXIF and XMP of an image file (empty blocks where it has none), read from its header
// without decoding pixels.
VELORA_EXPORT foundation::Result<ImageMetadata> readImageMetadata(const std::filesystem::path& file);

struct EncodeOptions {
  double quality = 0.85;                    // JPEG and lossy WebP, 0..1 as encodeJPEG takes it
  bool lossless = false;                    // WebP only: lossless
  const ImageMetadata* metadata = nullptr;  // written along (orientation set to "as shown")
};

// The image in `format`. The colours are written as sRGB values. With metadata, its EXIF and
// XMP are written along where the format holds them (JPEG, PNG and WebP; TIFF keeps the XMP),
// with the EXIF orientation set to 1: the pixels are already as they are shown (in JPEG, the
// EXIF is kept byte for byte but for the orientation and the pixel dimensions, which become the
// picture's). The empty image is an Error.
VELORA_EXPORT foundation::Result<std::vector<std::uint8_t>> encodeImage(const UIImage& image, ImageFormat format,
                                                                        const EncodeOptions& options = {});

struct StreamedEditOptions {
  double quality = 0.85;  // 0..1, as encodeJPEG takes it
  // Threads to work on: 1 keeps everything on the calling thread; with more, the encoder runs on
  // a thread of its own (joined before the call returns) and the edit of each band is split
  // over the rest (the caller's and the shared worker pool's).
  std::size_t threads = 1;
};

// A JPEG file re-encoded as JPEG with `edit` applied to every pixel, streamed: decoded, edited
// and encoded a band of rows at a time, so the picture is never held whole. Only a JPEG that
// needs nothing of the whole picture is streamed: shown as stored (EXIF orientation 1 or none),
// RGB or grey (not CMYK), without a colour profile or with an RGB one that lcms2 reads. For any
// other file, and a file that is no JPEG, nullopt before any pixel is decoded: the caller decodes
// it whole (decodeImageFile), edits it and encodes it (encodeImage).
// `edit` gets, in place, the pixels decodeImageFile gives for the file (opaque RGBA8): exactly
// those for an untagged picture; for a tagged one converted to sRGB with lcms2 a band at a time,
// where decodeImageFile converts through libvips, within a few code values of them. The result
// is what encodeImage writes for them as JPEG at the same quality, with the file's EXIF and XMP
// segments copied as they are. Errors as decodeImageFile's (data cut short or corrupt, over the
// pixel limit), naming the file. Needs no started library.
VELORA_EXPORT std::optional<foundation::Result<std::vector<std::uint8_t>>> editJpegStreamed(
    const std::filesystem::path& file, const CIPixelOperation& edit, const StreamedEditOptions& options);

// The same, the result written to `out`'s file as it is encoded, so that it is not held whole
// either; the caller commits `out`, or drops it after an Error (the file then holds part of a
// picture). nullopt, as above, before anything is written.
VELORA_EXPORT std::optional<foundation::Status> editJpegStreamed(const std::filesystem::path& file,
                                                                 const CIPixelOperation& edit,
                                                                 const StreamedEditOptions& options,
                                                                 foundation::AtomicFileWriter& out);

}  // namespace imaging
