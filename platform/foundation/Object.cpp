#include "foundation/Object.h"

namespace foundation {

// Out of line, so that Object's vtable and type information live in this library alone.
Object::~Object() = default;

}  // namespace foundation
