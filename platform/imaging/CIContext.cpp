#include "imaging/CIContext.h"

namespace imaging {

std::shared_ptr<CIContext> CIContext::make() { return std::make_shared<CIContext>(); }

}  // namespace imaging
