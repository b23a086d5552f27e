// Loading the drawing library, found beside the view library, once, on first need.
#include "views/Drawing.h"

#include <mutex>
#include <optional>

#include "foundation/LibraryPart.h"

namespace views::detail {

foundation::Result<const Drawing*> drawing() {
  static std::once_flag once;
  static std::optional<foundation::Result<const Drawing*>> loaded;
  std::call_once(once, [] {
    auto entry = foundation::loadLibraryPart(kDrawingLibrary, kDrawingEntry);
    if (!entry) {
      loaded = foundation::Error{"views cannot be laid out or drawn (" + entry.error().message + ")"};
      return;
    }
    loaded = reinterpret_cast<DrawingEntry>(*entry)();
  });
  return *loaded;
}

}  // namespace views::detail
