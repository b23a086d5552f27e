/*
 * Turns libjpeg's fatal errors, and its warnings if asked, into a longjmp to the caller's jump
 * point, with the message formatted first.
 */
#include "imaging/JpegErrors.h"

namespace imaging::detail {

namespace {

void onError(j_common_ptr info) {
  // The cast holds because base is the manager's first member.
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void onWarningAsError(j_common_ptr info, int level) {
  if (level < 0) onError(info);
}

}  // namespace

jpeg_error_mgr* useJpegErrors(JpegErrorManager& manager, bool warningsAreErrors) {
  jpeg_error_mgr* errors = jpeg_std_error(&manager.base);
  errors->error_exit = onError;
  if (warningsAreErrors) errors->emit_message = onWarningAsError;
  manager.message[0] = 0;
  return errors;
}

}  // namespace imaging::detail
