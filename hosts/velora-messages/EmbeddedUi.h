#pragma once
// The window's interface description (ConversationWindow.ui), built into the program.
namespace velora_messages {
extern const char* const kConversationWindowUi;
}  // namespace velora_messages
