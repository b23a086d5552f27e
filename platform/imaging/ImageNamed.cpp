#include "imaging/ImageNamed.h"

#include "foundation/Log.h"
#include "imaging/Codecs.h"

namespace imaging {

Image imageNamed(std::string_view name, const foundation::Bundle& bundle) {
  auto file = bundle.pathForResource(name);
  if (!file) return nullptr;
  auto decoded = decodeImageFile(*file);
  if (!decoded) {
    foundation::Log::diagnostic("bundle image \"" + std::string(name) + "\" is not usable: " + decoded.error().message +
                                "; rebuild the bundle");
    return nullptr;
  }
  return std::move(*decoded);
}

Image imageNamed(std::string_view name) { return imageNamed(name, *foundation::Bundle::main()); }

}  // namespace imaging
