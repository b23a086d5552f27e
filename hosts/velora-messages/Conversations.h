#pragma once
// Where the conversations of velora-messages are kept: one folder per conversation under
// $XDG_DATA_HOME/velora/conversations/ (~/.local/share when unset), in the folder format
// messages-host writes (see messages/Conversation.h).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velora_messages {

std::filesystem::path conversationsRoot();
// The names of the conversations there, sorted; none when there is none yet.
std::vector<std::string> conversationNames();
// Why `name` cannot name a conversation folder (empty, not UTF-8, a path, hidden); none when it can.
std::optional<std::string> problemWithName(const std::string& name);
std::filesystem::path conversationFolder(const std::string& name);

}  // namespace velora_messages
