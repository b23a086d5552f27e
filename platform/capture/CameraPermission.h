#pragma once
// Where camera-permission answers come from and where they are kept. The first request asks
// the prompt (the host's stand-in for the person in front of the device); its answer is
// stored, and later requests get the stored answer without a prompt. By default answers are
// kept in memory for the run; a host may name a file (a small JSON object) so that an answer
// outlives the run, as it would on a device. Thread-safe.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Export.h"

namespace capture {

// The store file's text: a JSON object of media type to "authorized" or "denied" (any other
// text is a refusal). The answer `text` holds for `mediaType`; none when it holds none, or is
// no store at all.
VELORA_EXPORT std::optional<bool> storedAnswerIn(std::string_view text, const std::string& mediaType);
// A store's text with `mediaType`'s answer set to `granted`: the other answers of `text` kept,
// anything else in it (values that are no answer, text that is no store) dropped.
VELORA_EXPORT std::string storeTextWithAnswer(std::string_view text, const std::string& mediaType, bool granted);

// The prompt; without one, the prompt grants.
VELORA_EXPORT void setPermissionPrompt(std::function<bool(const std::string& mediaType)> prompt);
// Keeps answers in `file` (made on the first answer, mode 0600); none: in memory.
VELORA_EXPORT void setPermissionStoreFile(std::optional<std::filesystem::path> file);
// Forgets every answer kept in memory (a store file is left alone).
VELORA_EXPORT void resetPermissionAnswers();

}  // namespace capture
