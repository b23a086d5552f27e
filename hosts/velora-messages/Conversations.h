#pragma once
// Where the conversations of velora-messages are kept: one folder per conversation under
// the user's data folder (foundation::userFolder: $XDG_DATA_HOME, else ~/.local/share), in
// velora/conversations/, in the folder format messages-host writes (see
// messages/Conversation.h). The conversations are the user's private data: their folders are
// made 0700 and their pictures 0600.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Result.h"

namespace velora_messages {

std::filesystem::path conversationsRoot();
// Makes the conversations' folder where missing (0700) and checks that it and the folders
// above it up to the user's data folder belong to this user; an error says which does not.
foundation::Status prepareConversationsRoot();
// The names of the conversations there, sorted; none when there is none yet.
std::vector<std::string> conversationNames();
// Why `name` cannot name a conversation folder (empty, not UTF-8, a path, hidden); none when it can.
std::optional<std::string> problemWithName(const std::string& name);
std::filesystem::path conversationFolder(const std::string& name);

}  // namespace velora_messages
