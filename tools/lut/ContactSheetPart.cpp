/*
 * Passes each sheet request on to a function from a module loaded on the first call. The outcome
 * of that load, function or error, is kept for the process, so a failed load is not tried again.
 */
#include "ContactSheetPart.h"

#include <mutex>
#include <optional>

#include "foundation/LibraryPart.h"

namespace lut {

foundation::Result<imaging::Image> makeContactSheetFromPart(const std::vector<SheetCell>& cells, int columns) {
  static std::once_flag once;
  static std::optional<foundation::Result<ContactSheetMaker>> maker;
  std::call_once(once, [] {
    auto entry = foundation::loadLibraryPart(kContactSheetModule, kContactSheetEntry);
    if (!entry) {
      maker = foundation::Error{"cannot draw a contact sheet: " + entry.error().message};
      return;
    }
    maker = reinterpret_cast<ContactSheetMaker (*)()>(*entry)();
  });
  if (!*maker) return maker->error();
  return (**maker)(cells, columns);
}

}  // namespace lut
