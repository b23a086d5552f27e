#pragma once
// The page a person opens to see a conversation: index.html in the conversation's folder,
// every attachment in order, each picture linking to its file. Both messaging hosts write it
// with this, whenever the attachments change; the conversation itself keeps only the
// attachments, so the page can always be made again from the folder. Thread-safe.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Result.h"

namespace messages {

// The page for `attachments` (files of one folder, oldest first), linked by their names.
VELORA_EXPORT std::string conversationPage(const std::vector<std::filesystem::path>& attachments);

// Writes conversationPage(attachments) as `folder`/index.html, replacing the page there.
VELORA_EXPORT foundation::Status writeConversationPage(const std::filesystem::path& folder,
                                                       const std::vector<std::filesystem::path>& attachments);

}  // namespace messages
