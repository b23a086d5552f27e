#pragma once
// The messaging framework's own serial queue: completions and host callbacks that the
// platform calls off the main thread run there.
#include <memory>

#include "dispatch/Queue.h"
#include "foundation/Export.h"

namespace messages {
VELORA_EXPORT std::shared_ptr<dispatch::Queue> frameworkQueue();
}
