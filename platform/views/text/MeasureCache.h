#pragma once
// The process's memory of texts already fitted: for a text, its font and a fitting, the lines
// and extents Pango gave. Hosts lay the same entry out again and again (snapshot, timeline,
// every family, both appearances); remembered numbers spare Pango reshaping the same text.
// Only numbers are kept, never Pango objects, and at most kCapacity of them (least recently
// used go first). The process's one, measureCache(), only under pangoLock().
#include <pango/pango.h>

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "views/text/TextShaper.h"

namespace views::text {

struct TextMetrics {
  int lines = 0;
  bool ellipsized = false;
  PangoRectangle logical{};
};

class MeasureCache {
 public:
  static constexpr std::size_t kCapacity = 512;

  // `style` names the font, weight and alignment; `fitting` how the text was set up.
  std::optional<TextMetrics> find(const std::string& text, const std::string& style, const Fitting& fitting);
  void insert(const std::string& text, const std::string& style, const Fitting& fitting, const TextMetrics& metrics);

 private:
  using Entry = std::pair<std::string, TextMetrics>;
  static std::string key(const std::string& text, const std::string& style, const Fitting& fitting);
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

MeasureCache& measureCache() REQUIRES(pangoLock());

}  // namespace views::text
