// A photo's own metadata (EXIF, XMP, HEIF) as import reads it, and its date texts.
#include "FuzzInput.h"
#include "imaging/Start.h"
#include "photos/Metadata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The program's own start of the image library; exiv2 is loaded and set up with the first input.
  fuzz::require(imaging::start().ok(), "the image library does not start");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  photos::PhotoMetadata metadata = photos::readPhotoMetadata({data, size});
  for (const auto& date : {metadata.dateTimeOriginal, metadata.containerDate})
    if (date) fuzz::require(!date->description().empty(), "a metadata date has no description");
  // The same bytes as a date text, with and without an offset.
  std::string text(fuzz::text(data, std::min<std::size_t>(size, 64)));
  (void)photos::parseMetadataDate(text);
  (void)photos::parseMetadataDate(text, "+02:00");
  return 0;
}
