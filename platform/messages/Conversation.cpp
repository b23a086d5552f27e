#include "messages/Conversation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>

#include "dispatch/Queue.h"
#include "foundation/Log.h"
#include "messages/AttachmentFile.h"
#include "messages/FrameworkQueue.h"

namespace messages {
namespace {
std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
// Percent-encodes a file name for an href.
std::string hrefEscape(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
      out += static_cast<char>(c);
    else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}
const std::regex kNumbered("^([0-9]{3,})-.+");

// Writes `text` to a temporary file beside `target` and renames it over `target`: readers see
// the old page or the new one. No sync.
foundation::Status writeReplacing(const std::filesystem::path& target, const std::string& text) {
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return foundation::Error{"cannot write " + target.string() + ": " + std::strerror(errno)};
  bool ok = true;
  for (std::size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  mode_t mask = umask(0);
  umask(mask);
  ok = ok && fchmod(fd, 0644 & ~mask) == 0;
  int saved = errno;
  ok = close(fd) == 0 && ok;
  if (ok && std::rename(pattern.c_str(), target.c_str()) == 0) return foundation::okStatus();
  if (ok) saved = errno;
  unlink(pattern.c_str());
  return foundation::Error{"cannot write " + target.string() + ": " + std::strerror(saved)};
}
}  // namespace

MSConversation::MSConversation(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec)
    foundation::Log::diagnostic("messages: cannot make the conversation folder " + folder_.string() + ": " +
                                ec.message());
  localID_ = "local-participant";
  std::vector<std::filesystem::path> existing;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    std::smatch m;
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && std::regex_match(name, m, kNumbered)) {
      nextNumber_ = std::max(nextNumber_, std::stoi(m[1].str()) + 1);
      existing.push_back(entry.path());
    }
  }
  std::sort(existing.begin(), existing.end());
  attachments_ = std::move(existing);
  if (!attachments_.empty()) {
    std::lock_guard lock(mutex_);
    writeIndex();
  }
}

std::vector<std::filesystem::path> MSConversation::attachments() const {
  std::lock_guard lock(mutex_);
  return attachments_;
}

std::vector<std::string> MSConversation::failedInsertions() const {
  std::lock_guard lock(mutex_);
  return failures_;
}

foundation::Status MSConversation::copyIn(const std::filesystem::path& source, const std::string& name) {
  std::lock_guard lock(mutex_);
  char number[16];
  std::snprintf(number, sizeof number, "%03d", nextNumber_);
  std::filesystem::path target = folder_ / (std::string(number) + "-" + name);
  if (auto placed = placeAttachment(source, target); !placed) return placed.error();
  ++nextNumber_;
  attachments_.push_back(target);
  writeIndex();
  // One sync makes the attachment's name (and the page's) last; its data already does.
  if (auto synced = syncDirectory(folder_); !synced) foundation::Log::diagnostic("messages: " + synced.error().message);
  return foundation::okStatus();
}

void MSConversation::writeIndex() const {
  std::string html =
      "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Conversation</title>\n"
      "<style>body{font-family:sans-serif;background:#f2f2f7;margin:2em}"
      "figure{display:inline-block;margin:1em;background:#fff;padding:.5em;border-radius:12px}"
      "img{max-width:300px;max-height:400px;display:block}</style></head><body>\n"
      "<h1>Conversation</h1>\n<p>" +
      std::to_string(attachments_.size()) + " attachment(s), oldest first.</p>\n";
  for (const auto& path : attachments_) {
    std::string name = path.filename().string();
    html += "<figure><a href=\"" + hrefEscape(name) + "\"><img src=\"" + hrefEscape(name) + "\" alt=\"" +
            htmlEscape(name) + "\"></a><figcaption>" + htmlEscape(name) + "</figcaption></figure>\n";
  }
  html += "</body></html>\n";
  // Replaced whole, but not synced: the page is made again from the folder when the
  // conversation opens, so a crash can cost it nothing the attachments do not hold.
  auto written = writeReplacing(folder_ / "index.html", html);
  if (!written) foundation::Log::diagnostic("messages: " + written.error().message);
}

void MSConversation::insertAttachment(const foundation::URL& url, std::optional<std::string> alternateFilename,
                                      Completion completion) {
  std::optional<foundation::Error> error;
  std::string name =
      alternateFilename && !alternateFilename->empty() ? *alternateFilename : url.path().filename().string();
  if (url.isEmpty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    error = foundation::Error{"messages: no file to attach (" + url.absoluteString() + ")"};
  } else if (auto copied = copyIn(url.path(), name); !copied) {
    error = copied.error();
  }
  if (error) {
    foundation::Log::diagnostic("messages: nothing was inserted into " + folder_.string() + ": " + error->message);
    std::lock_guard lock(mutex_);
    failures_.push_back(error->message);
  }
  if (completion) frameworkQueue()->async([completion = std::move(completion), error] { completion(error); });
}

}  // namespace messages
