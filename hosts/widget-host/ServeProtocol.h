#pragma once
// The serving mode's wire format, shared by `widget-host serve` and the programs that start it.
// One message is one packet on a SOCK_SEQPACKET Unix socket: a JSON object, with file
// descriptors attached where it hands over pixels. Pixels travel in sealed memfds holding
// premultiplied 32-bit pixels in Cairo's ARGB32 layout (B, G, R, A bytes on little-endian),
// rows top first, stride width * 4.
//
// Requests (to the extension process), each with an "id" the answer repeats:
//   {"op":"list"}  -> {"op":"widgets","widgets":[{kind, displayName, description, families,
//                      intent, parameters:[{name, kind}]}]}
//   {"op":"request","slot":S,"kind":K,"family":F,"request":"timeline","parameters":["n=v"],
//    "scale":2,"appearance":"dark"}
//                  -> {"op":"outcome","slot":S,"faults":[...],"policy":{kind, date}|null,
//                      "seconds":T (the provider's wall time),"drawSeconds":D (drawing them),
//                      "entries":[{date, width, height, scale, widgetURL, links}]}
//                     with one memfd per entry, in order. The outcome is kept for the slot.
//   {"op":"redraw","slot":S,"scale":2,"appearance":"light"} -> an "outcome" of the kept entries;
//      with the fields of a request ("kind", ...) a slot with nothing kept is asked anew
//   {"op":"forget","slot":S} -> nothing; the kept outcome is dropped
//   An unusable request gets {"op":"error","message":...}.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Result.h"

namespace widgethost {

// An owned file descriptor, closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();
  int get() const { return fd_; }
  int release();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct Packet {
  nlohmann::json message;
  std::vector<UniqueFd> fds;
};

// Sends one packet. Thread-safe per call (one sendmsg).
foundation::Status sendPacket(int socket, const nlohmann::json& message, std::span<const int> fds = {});
// Waits for one packet; none when the peer closed its end.
foundation::Result<std::optional<Packet>> receivePacket(int socket);

// A sealed memfd holding `height` rows of `width` pixels converted from premultiplied RGBA8.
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

}  // namespace widgethost
