#pragma once
// PredictiveEntry: one timeline entry of the predictive filters widget. A value type; the host
// owns each entry once it is handed over. Position k of the three lists belongs to slot k; the
// lists need not be equally long (the view draws a slot only where all three have position k).
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "imaging/Image.h"

struct PredictiveEntry {
  foundation::Date date;                  // when to show it: the moment it was built
  std::int64_t numeroFiltri = 3;          // filter slots the user asked for; any value
  std::vector<imaging::Image> arrImages;  // the coloured photos, in slot order
  std::vector<std::string> arrIds;        // their library identifiers
  std::vector<std::string> arrFilters;    // the look applied to each ("film12.png")
  bool myBoolAutorizzazione = true;       // library access granted when built; true in fixed entries
};
