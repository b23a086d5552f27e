#pragma once
// The widget process's socket: one message is one packet on a SOCK_SEQPACKET Unix socket, a
// JSON object (WidgetMessages.h says which), with file descriptors attached where it hands
// over pixels. Pixels travel in sealed memfds holding the platform's premultiplied RGBA8 pixels
// as they are (R, G, B, A bytes; GDK_MEMORY_R8G8B8A8_PREMULTIPLIED), rows top first, stride
// width * 4.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Process.h"
#include "foundation/Result.h"

namespace hostcore {

using UniqueFd = foundation::OwnedFd;

// The longest message, in bytes, and the most descriptors one may carry.
inline constexpr std::size_t kMaxPacketBytes = 256 * 1024;
inline constexpr std::size_t kMaxPacketFds = 64;
// How deep arrays and objects may nest in a message.
inline constexpr int kMaxMessageDepth = 32;

struct Packet {
  nlohmann::json message;
  std::vector<UniqueFd> fds;
  // Set when the packet arrived whole but its message cannot be taken (nested too deep); the
  // message then holds what could be read of its top level (its "slot", for the answer).
  std::optional<std::string> refused;
};

// Sends one packet. Thread-safe per call (one sendmsg).
foundation::Status sendPacket(int socket, const nlohmann::json& message, std::span<const int> fds = {});
// Waits for one packet; none when the peer closed its end. Errors: the socket failed, or a
// packet was cut short or is no JSON object.
foundation::Result<std::optional<Packet>> receivePacket(int socket);

// The message of one packet's text (no descriptors): a JSON object, its values nested deeper
// than kMaxMessageDepth dropped and the message marked `refused`. Errors: not a JSON object.
foundation::Result<Packet> parseMessage(std::string_view text);

// A sealed memfd holding a copy of `height` rows of `width` premultiplied RGBA8 pixels.
foundation::Result<UniqueFd> sharePixels(const std::uint8_t* rgba, int width, int height);

// Pixels mapped read-only from a shared memfd; unmapped on destruction.
class SharedPixels {
 public:
  // Checks that the memory holds width * height pixels.
  static foundation::Result<SharedPixels> map(const UniqueFd& fd, int width, int height);
  SharedPixels(SharedPixels&& other) noexcept;
  SharedPixels& operator=(SharedPixels&& other) noexcept;
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;
  ~SharedPixels();
  const std::uint8_t* data() const { return data_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return width_ * 4; }

 private:
  SharedPixels(const std::uint8_t* data, std::size_t bytes, int width, int height)
      : data_(data), bytes_(bytes), width_(width), height_(height) {}
  const std::uint8_t* data_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace hostcore
