/*
 * Maps conversation names to folders under the user's data folder and back. problemWithName() is
 * the one rule for names: the listing uses it to pass over folders that no conversation could
 * have.
 */
#include "Conversations.h"

#include <glib.h>

#include <algorithm>

#include "foundation/UserFolders.h"

namespace velora_messages {

std::filesystem::path conversationsRoot() {
  return foundation::userFolder(foundation::UserFolder::data) / "velora" / "conversations";
}

foundation::Status prepareConversationsRoot() {
  auto root =
      foundation::privateUserFolder(foundation::UserFolder::data, std::filesystem::path("velora") / "conversations");
  if (!root) return root.error();
  return foundation::okStatus();
}

std::vector<std::string> conversationNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // A root that does not exist yet puts its error in ec and gives an empty range, hence an empty
  // list.
  for (const auto& entry : std::filesystem::directory_iterator(conversationsRoot(), ec)) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory(ec) && !problemWithName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> problemWithName(const std::string& name) {
  if (name.empty()) return "a conversation needs a name";
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr))
    return "a conversation's name is text (UTF-8); this one is not";
  if (name.find('/') != std::string::npos) return "a conversation's name has no \"/\"";
  // This also rules out "." and "..", which would lead back to the root or above it.
  if (name.front() == '.') return "a conversation's name does not begin with \".\"";
  return std::nullopt;
}

std::filesystem::path conversationFolder(const std::string& name) { return conversationsRoot() / name; }

}  // namespace velora_messages
