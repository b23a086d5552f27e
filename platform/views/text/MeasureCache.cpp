/*
 * Keeps text measurements in a list ordered by last use, with a hash index from key to list node.
 * Hits and updates move their node to the front, and an insert past the capacity drops the one at
 * the back.
 */
#include "views/text/MeasureCache.h"

#include <fmt/format.h>

namespace views::text {

std::string MeasureCache::key(const std::string& text, const std::string& style, const Fitting& f) {
  return fmt::format("{}\x1f{}\x1f{:.6f}\x1f{}\x1f", f.width, f.maxLines, f.scale, style) + text;
}

std::optional<TextMetrics> MeasureCache::find(const std::string& text, const std::string& style, const Fitting& f) {
  auto it = index_.find(key(text, style, f));
  if (it == index_.end()) return std::nullopt;
  // splice relinks the node without copying it, so the iterators held in index_ stay valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void MeasureCache::insert(const std::string& text, const std::string& style, const Fitting& f, const TextMetrics& m) {
  std::string k = key(text, style, f);
  if (auto it = index_.find(k); it != index_.end()) {
    it->second->second = m;
    entries_.splice(entries_.begin(), entries_, it->second);
    return;
  }
  entries_.emplace_front(k, m);
  index_.emplace(std::move(k), entries_.begin());
  if (entries_.size() > kCapacity) {
    // The index goes first, because its key is read from the entry about to be removed.
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
}

MeasureCache& measureCache() {
  static MeasureCache* const cache = new MeasureCache();  // lives as long as the process
  return *cache;
}

}  // namespace views::text
