/*
 * Writes run records as a JSON array to a temporary file that replaces the target only when
 * finish() succeeds. The first error is kept in error_, after which append() does nothing and
 * finish() cleans up and reports it. finish() closes the file, so it must be the last call on a
 * log and made once.
 */
#include "RunLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace widgethost {

namespace {
nlohmann::json recordJson(const RunRecord& record) {
  nlohmann::json policy = record.policy ? nlohmann::json(record.policy->description()) : nullptr;
  return {{"kind", record.kind},
          {"family", std::string(widgets::familyName(record.family))},
          {"requestedAt", record.requestedAt.iso8601()},
          {"entries", record.entries},
          {"policy", policy},
          {"seconds", record.seconds},
          {"faults", record.faults},
          {"nextReload", record.nextReload.iso8601()}};
}

foundation::Error failure(const std::filesystem::path& file, int error) {
  return foundation::Error{"cannot write " + file.string() + ": " + std::strerror(error)};
}

// Falls back to EIO when errno is 0, because an error_ of 0 means that nothing failed.
int lastError() { return errno ? errno : EIO; }

// umask can only be read by setting it, so it is put back at once. With a mask of 027, 0644
// becomes 0640.
mode_t withUmask(mode_t mode) {
  mode_t mask = umask(0);
  umask(mask);
  return mode & ~mask;
}
}  // namespace

foundation::Result<std::unique_ptr<RunLog>> RunLog::create(const std::filesystem::path& target) {
  // Placed in the target's own folder, since rename cannot move a file across file systems.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) return failure(target, errno);
  std::FILE* file = fchmod(fd, withUmask(0644)) == 0 ? fdopen(fd, "w") : nullptr;
  if (!file) {
    // Saved first, because close and unlink may change errno.
    int saved = errno;
    close(fd);
    unlink(pattern.c_str());
    return failure(target, saved);
  }
  std::unique_ptr<RunLog> log(new RunLog(target, pattern, file));
  if (std::fputs("[", file) == EOF) log->error_ = lastError();
  return log;
}

RunLog::RunLog(std::filesystem::path target, std::filesystem::path temporary, std::FILE* file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(file) {}

RunLog::~RunLog() {
  // finish() sets file_ to null, so after it nothing is closed or removed here.
  if (!file_) return;
  std::fclose(file_);
  unlink(temporary_.c_str());
}

void RunLog::append(const RunRecord& record) {
  if (error_) return;
  std::string text = (count_++ ? ",\n" : "\n") + recordJson(record).dump(2);
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = lastError();
}

foundation::Status RunLog::finish() {
  // Without records the file reads "[]"; otherwise the bracket goes on its own line.
  if (!error_ && std::fputs(count_ ? "\n]\n" : "]\n", file_) == EOF) error_ = lastError();
  if (!error_ && (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)) error_ = lastError();
  // Closed even after an error, and file_ is cleared because the pointer is invalid from here on.
  int closed = std::fclose(file_);
  file_ = nullptr;
  if (!error_ && closed != 0) error_ = lastError();
  // Comes after the sync and close, so the target is replaced only by a fully written file.
  if (!error_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) error_ = lastError();
  if (error_) {
    unlink(temporary_.c_str());
    return failure(target_, error_);
  }
  return foundation::okStatus();
}

}  // namespace widgethost
