#pragma once
// The messaging framework's own serial queue: completions and host callbacks that the
// platform calls off the main thread run there.
#include <memory>

#include "dispatch/Queue.h"

namespace messages {
std::shared_ptr<dispatch::Queue> frameworkQueue();
}
