// A packet's text as the widget process and the board read it from their socket: parsed with
// its depth bound, decoded as a request (as widget-host serve does) and as an answer (as the
// board does). Whatever decodes must encode and decode to itself.
#include "FuzzInput.h"
#include "WidgetMessages.h"
#include "WidgetSocket.h"

namespace {
template <class Message, class Decode>
void roundTrip(const nlohmann::json& message, Decode decode, const char* what) {
  auto decoded = decode(message);
  if (!decoded) return;
  auto again = decode(nlohmann::json::parse(hostcore::encode(*decoded).dump()));
  fuzz::require(again.ok() && *again == *decoded, what);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > hostcore::kMaxPacketBytes) return 0;
  auto packet = hostcore::parseMessage(fuzz::text(data, size));
  if (!packet) return 0;
  (void)hostcore::slotOf(packet->message);
  if (packet->refused) return 0;
  roundTrip<hostcore::ProcessRequest>(packet->message, hostcore::decodeRequest, "a request does not decode to itself");
  roundTrip<hostcore::ProcessReply>(packet->message, hostcore::decodeReply, "an answer does not decode to itself");
  return 0;
}
