/*
 * Feeds bytes into a GLib SHA-256 checksum and formats the first 16 of the 32 digest bytes as an
 * asset identifier.
 */
#include "photos/ContentHash.h"

#include <glib.h>

namespace photos {

ContentHash::ContentHash() : checksum_(g_checksum_new(G_CHECKSUM_SHA256)) {}

ContentHash::~ContentHash() { g_checksum_free(static_cast<GChecksum*>(checksum_)); }

void ContentHash::update(std::span<const std::uint8_t> bytes) {
  // g_checksum_update takes a gssize; feed very large spans in pieces.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPiece) {
    std::size_t length = std::min(kPiece, bytes.size() - offset);
    g_checksum_update(static_cast<GChecksum*>(checksum_), bytes.data() + offset, static_cast<gssize>(length));
  }
}

std::string ContentHash::localIdentifier() {
  guint8 digest[32];
  gsize length = sizeof digest;
  // Reading the digest closes the checksum; GLib takes no more updates after it.
  g_checksum_get_digest(static_cast<GChecksum*>(checksum_), digest, &length);
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in all; a
    // byte 0xA7 becomes "A7".
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text + "/L0/001";
}

std::string localIdentifierForBytes(std::span<const std::uint8_t> bytes) {
  ContentHash hash;
  hash.update(bytes);
  return hash.localIdentifier();
}

}  // namespace photos
