#pragma once
// Reading a laid-out tree back as plain values.
#include "views/Layout.h"
#include "views/layout/Box.h"

namespace views::engine {

LayoutResult readBack(const Tree& tree);

}  // namespace views::engine
