/*
 * Carries JSON messages with attached descriptors over a packet socket, and pixels through sealed
 * shared memory. A sender copies pixels with sharePixels and passes the descriptor to sendPacket;
 * the other side gets it from receivePacket, which leaves the text to parseMessage, and maps it
 * with SharedPixels::map. Descriptors and mappings are owned by objects that release them, so
 * error returns need no cleanup of their own.
 */
#include "WidgetSocket.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/JsonText.h"

namespace hostcore {

using foundation::Error;

namespace {

// Reads errno, so call it straight after the failed call, before another can overwrite it.
std::string lastError(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

foundation::Status sendPacket(int socket, const nlohmann::json& message, std::span<const int> fds) {
  std::string text = foundation::jsonText(message);
  // The same two limits size the buffers in receivePacket, so a packet within them fits there
  // whole.
  if (text.size() > kMaxPacketBytes) return Error{"a message of " + std::to_string(text.size()) + " bytes is too long"};
  if (fds.size() > kMaxPacketFds)
    return Error{"a message may carry at most " + std::to_string(kMaxPacketFds) + " pixel buffers"};
  iovec part{text.data(), text.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  std::vector<char> control(CMSG_SPACE(sizeof(int) * kMaxPacketFds), 0);
  if (!fds.empty()) {
    header.msg_control = control.data();
    // The buffer has room for the maximum, but the header must count only what is attached.
    // CMSG_SPACE includes trailing padding and CMSG_LEN does not: on 64-bit Linux, three
    // descriptors give 32 and 28 bytes.
    header.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
    cmsghdr* attached = CMSG_FIRSTHDR(&header);
    attached->cmsg_level = SOL_SOCKET;
    attached->cmsg_type = SCM_RIGHTS;
    attached->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(attached), fds.data(), sizeof(int) * fds.size());
  }
  for (;;) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // process by default. An interrupted call is simply repeated.
    if (::sendmsg(socket, &header, MSG_NOSIGNAL) >= 0) return foundation::okStatus();
    if (errno != EINTR) return Error{lastError("cannot send to the peer")};
  }
}

foundation::Result<std::optional<Packet>> receivePacket(int socket) {
  std::vector<char> text(kMaxPacketBytes);
  std::vector<char> control(CMSG_SPACE(sizeof(int) * kMaxPacketFds), 0);
  iovec part{text.data(), text.size()};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control.data();
  header.msg_controllen = control.size();
  ssize_t received;
  do {
    received = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
  } while (received < 0 && errno == EINTR);
  if (received < 0) return Error{lastError("cannot read from the peer")};

  Packet packet;
  // Received descriptors already belong to this process, so they get owners before any check below
  // can return; a rejected packet then closes them instead of leaking them.
  for (cmsghdr* attached = CMSG_FIRSTHDR(&header); attached; attached = CMSG_NXTHDR(&header, attached)) {
    if (attached->cmsg_level != SOL_SOCKET || attached->cmsg_type != SCM_RIGHTS) continue;
    // Takes the header off the length and divides the rest: on 64-bit Linux, (28 - 16) / 4 is
    // three descriptors.
    std::size_t count = (attached->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(attached) + i * sizeof(int), sizeof(int));
      packet.fds.emplace_back(fd);
    }
  }
  // Zero bytes without descriptors count as the peer having closed. Zero bytes with descriptors go
  // on to parseMessage, which returns an error for empty text.
  if (received == 0 && packet.fds.empty()) return std::optional<Packet>();
  if (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) return Error{"a message from the peer was cut short"};
  VELORA_TRY(auto message, parseMessage(std::string_view(text.data(), static_cast<std::size_t>(received))));
  packet.message = std::move(message.message);
  packet.refused = std::move(message.refused);
  return std::optional<Packet>(std::move(packet));
}

foundation::Result<Packet> parseMessage(std::string_view text) {
  // Values nested deeper than the bound are dropped as they are read (the parser keeps no
  // stack of calls), so a deep message costs neither stack nor much memory.
  bool tooDeep = false;
  auto bounded = [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    // The outermost object opens at depth 0, so one opening at depth 31 is the 32nd level and
    // still accepted. One opening at depth 32 sets the flag; it is kept itself, but its contents,
    // at depth 33, are dropped.
    if (opens && depth >= kMaxMessageDepth) tooDeep = true;
    return depth <= kMaxMessageDepth;
  };
  Packet packet;
  // The final false turns exceptions off: malformed text yields a discarded value, which is not an
  // object, so the next check catches both bad syntax and a wrong top-level type.
  packet.message = nlohmann::json::parse(text.begin(), text.end(), bounded, false);
  if (!packet.message.is_object()) return Error{"the peer sent a message that is no JSON object"};
  if (tooDeep)
    packet.refused = "the message nests arrays or objects deeper than " + std::to_string(kMaxMessageDepth) + " levels";
  return packet;
}

foundation::Result<UniqueFd> sharePixels(const std::uint8_t* rgba, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"no pixels to share"};
  UniqueFd fd(::memfd_create("widget-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return Error{lastError("cannot make shared memory")};
  // The cast comes first so that the product is computed in size_t: 30000 x 30000 x 4 is
  // 3,600,000,000, too large for an int.
  std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0) return Error{lastError("cannot size shared memory")};
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (mapped == MAP_FAILED) return Error{lastError("cannot map shared memory")};
  // The writable mapping must be gone before the seals are added, since the kernel refuses
  // F_SEAL_WRITE with EBUSY while one exists.
  std::memcpy(mapped, rgba, bytes);
  ::munmap(mapped, bytes);
  // The receiver maps it read-only and may rely on it never changing or shrinking.
  if (::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return Error{lastError("cannot seal shared memory")};
  return fd;
}

foundation::Result<SharedPixels> SharedPixels::map(const UniqueFd& fd, int width, int height) {
  if (!fd || width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return Error{"no pixels of " + std::to_string(width) + " x " + std::to_string(height)};
  std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  struct stat info {};
  // A larger file is accepted, as only the bytes needed are mapped: 100 x 50 pixels take 20,000.
  if (::fstat(fd.get(), &info) != 0 || static_cast<std::size_t>(info.st_size) < bytes)
    return Error{"the shared pixels are smaller than " + std::to_string(width) + " x " + std::to_string(height)};
  int seals = ::fcntl(fd.get(), F_GET_SEALS);
  // Reading a mapped page that lies beyond the end of a shrunken file raises SIGBUS, hence the
  // demand for this seal.
  if (seals < 0 || !(seals & F_SEAL_SHRINK)) return Error{"the shared pixels are not sealed"};
  // The mapping stays valid after the descriptor is closed, so the caller need not keep `fd`.
  void* mapped = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd.get(), 0);
  if (mapped == MAP_FAILED) return Error{lastError("cannot map the shared pixels")};
  return SharedPixels(static_cast<const std::uint8_t*>(mapped), bytes, width, height);
}

SharedPixels::SharedPixels(SharedPixels&& other) noexcept
    : data_(other.data_), bytes_(other.bytes_), width_(other.width_), height_(other.height_) {
  // A null pointer marks an object that owns no mapping, so the destructor of the moved-from one
  // unmaps nothing.
  other.data_ = nullptr;
  other.bytes_ = 0;
}

SharedPixels& SharedPixels::operator=(SharedPixels&& other) noexcept {
  // Without this test, self-assignment would unmap the very pixels it is meant to keep.
  if (this != &other) {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), bytes_);
    data_ = other.data_;
    bytes_ = other.bytes_;
    width_ = other.width_;
    height_ = other.height_;
    other.data_ = nullptr;
    other.bytes_ = 0;
  }
  return *this;
}

SharedPixels::~SharedPixels() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), bytes_);
}

}  // namespace hostcore
