// CIFilterLut's catalogue operations.
#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/FilterCatalogue.h"
#include "foundation/Log.h"
#include "foundation/Random.h"

namespace {

// Each call builds a new list and logs it in build order before shuffling it in place, so the log
// does not show the drawn order.
std::vector<std::string> loggedShuffledEntries() {
  std::vector<std::string> entries = lutfilter::catalogueEntries();
  foundation::logLine("ArrConNomi -", entries);
  foundation::Random::shared().shuffle(entries);
  return entries;
}

}  // namespace

std::vector<std::string> CIFilterLut::metodoShuffledFilterNames() const { return loggedShuffledEntries(); }

std::string CIFilterLut::metodoRandomFilterName() const {
  // The first of 70 shuffled entries is a uniform draw, so a name listed three times is three
  // times as likely.
  std::string name = loggedShuffledEntries().front();
  foundation::logLine("filtername selected", name);
  return name;
}
