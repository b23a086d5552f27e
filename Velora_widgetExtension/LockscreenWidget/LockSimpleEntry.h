#pragma once
// LockSimpleEntry: the lock-screen widget's timeline entry. It carries only its date; the view
// reads the photo library itself each time it is drawn.
#include "foundation/Date.h"

struct LockSimpleEntry {
  foundation::Date date;
};
