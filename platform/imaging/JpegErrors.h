#pragma once
// libjpeg's errors as a jump back to the caller with libjpeg's message kept: the one error
// handler of the JPEG reader and writer. The caller sets `jump` with setjmp before each libjpeg
// call that may fail, and holds nothing with a destructor across it.
#include <csetjmp>

// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace imaging::detail {

struct JpegErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];  // libjpeg's words for the failure, once it has jumped
};

// Sets `manager` up and returns what goes into a libjpeg struct's `err`. With
// `warningsAreErrors`, a warning jumps too (libjpeg only warns of data cut short or corrupt, and
// fills the rest of the picture with grey).
jpeg_error_mgr* useJpegErrors(JpegErrorManager& manager, bool warningsAreErrors);

}  // namespace imaging::detail
