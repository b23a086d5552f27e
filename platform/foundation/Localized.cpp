/*
 * Reads a compiled gettext catalogue into a map from key to text. Loading takes the whole file
 * into memory, learns the byte order from the first word, checks that both string tables and each
 * entry lie inside the file, and copies the strings out. Lookups afterwards only read the map.
 */
#include "foundation/Localized.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/AtomicFile.h"

namespace foundation {
namespace {

bool looksLikeHeader(const std::string& text) {
  return text.find("Content-Type:") != std::string::npos || text.find("Project-Id-Version:") != std::string::npos ||
         text.find("MIME-Version:") != std::string::npos;
}

}  // namespace

Result<StringTable> StringTable::load(const std::filesystem::path& file) {
  auto read = readWholeFile(file, 64 << 20);
  if (!read) return Error{"string catalogue: " + read.error().message + "; rebuild the bundle"};
  const std::string& bytes = *read;
  auto corrupt = [&](const std::string& why) {
    return Error{"string catalogue " + file.string() + " is corrupt (" + why + "); rebuild the bundle"};
  };
  // The reads of the header words at 0, 8, 12 and 16 are not checked again, so they rely on this
  // test.
  if (bytes.size() < 28) return corrupt("shorter than a header");

  bool swap = false;
  auto word = [&](std::size_t offset) -> std::uint32_t {
    // Copied byte by byte because an offset taken from the file need not be aligned for a 32-bit
    // read.
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return swap ? __builtin_bswap32(v) : v;
  };
  std::uint32_t magic = word(0);
  if (magic == 0xde120495u) {
    swap = true;
  } else if (magic != 0x950412deu) {
    return corrupt("not a .mo file");
  }
  std::uint32_t count = word(8), originals = word(12), translations = word(16);
  // Added in 64 bits: two 32-bit values near the top of their range would otherwise wrap round to
  // a small sum and pass.
  auto inside = [&](std::uint64_t offset, std::uint64_t length) { return offset + length <= bytes.size(); };
  if (!inside(originals, 8ull * count) || !inside(translations, 8ull * count))
    return corrupt("string table out of range");

  StringTable table;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t keyLength = word(originals + 8 * i), keyOffset = word(originals + 8 * i + 4);
    std::uint32_t textLength = word(translations + 8 * i), textOffset = word(translations + 8 * i + 4);
    if (!inside(keyOffset, keyLength) || !inside(textOffset, textLength)) return corrupt("entry out of range");
    std::string key(reinterpret_cast<const char*>(bytes.data() + keyOffset), keyLength);
    std::string text(reinterpret_cast<const char*>(bytes.data() + textOffset), textLength);
    if (key.empty() && looksLikeHeader(text)) continue;
    // Plural entries keep their singular form only; context entries ("ctx\x04key") keep the key.
    if (auto nul = key.find('\0'); nul != std::string::npos) key.resize(nul);
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    // Runs after the cut at NUL, so a key that occurs twice keeps its last text.
    table.texts_[key] = text;
  }
  return table;
}

std::string StringTable::text(const std::string& key) const {
  auto found = texts_.find(key);
  if (found != texts_.end()) return found->second;
  return key;
}

}  // namespace foundation
