/*
 * Streams run records into a JSON array one write at a time; the first failure stays in error_,
 * later appends then do nothing, and finish() returns it without committing.
 */
#include "RunLog.h"

#include <nlohmann/json.hpp>

#include "WidgetMessages.h"
#include "foundation/JsonText.h"

namespace widgethost {

namespace {
nlohmann::json recordJson(const RunRecord& record) {
  return hostcore::encodeReport(hostcore::RunReport{
      record.kind, std::string(widgets::familyName(record.family)), record.requestedAt.secondsSince1970, record.entries,
      record.policy ? std::optional(record.policy->description()) : std::nullopt, record.seconds, record.faults,
      record.nextReload.secondsSince1970});
}

}  // namespace

foundation::Result<std::unique_ptr<RunLog>> RunLog::create(const std::filesystem::path& target) {
  VELORA_TRY(auto file, foundation::AtomicFileWriter::create(target));
  std::unique_ptr<RunLog> log(new RunLog(std::move(file)));
  // A failure here does not fail create(); it surfaces in finish().
  if (auto opened = log->file_.write("["); !opened) log->error_ = opened.error();
  return log;
}

RunLog::RunLog(foundation::AtomicFileWriter file) : file_(std::move(file)) {}

RunLog::~RunLog() = default;

void RunLog::append(const RunRecord& record) {
  if (error_) return;
  // The separator goes before each record, so no trailing comma is left: the first record follows
  // a bare newline, the second a comma and a newline.
  std::string text = (count_++ ? ",\n" : "\n") + foundation::jsonText(recordJson(record), 2);
  if (auto written = file_.write(text); !written) error_ = written.error();
}

foundation::Status RunLog::finish() {
  if (!error_)
    if (auto written = file_.write(count_ ? "\n]\n" : "]\n"); !written) error_ = written.error();
  if (error_) return *error_;
  return file_.commit();
}

}  // namespace widgethost
