#pragma once
// Asset identifiers from content: the first 128 bits of the SHA-256 of a file's bytes, as an
// upper-case UUID, + "/L0/001". The same bytes always give the same identifier, wherever the
// file lies; the text holds hex digits, '-' and '/', never an underscore.
#include <cstdint>
#include <span>
#include <string>

namespace photos {

// Incremental, for files read in pieces.
class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  // The identifier of everything fed so far. Call once.
  std::string localIdentifier();

 private:
  void* checksum_;  // GChecksum
};

std::string localIdentifierForBytes(std::span<const std::uint8_t> bytes);

}  // namespace photos
