#pragma once
// The desktop programs hold GObjects with the platform's one owning handle.
#include "foundation/Owned.h"

namespace velora_gtk {

using foundation::Owned;

}  // namespace velora_gtk
