/*
 * Streams one JSON object per input by writing its head, then array elements, then the closing
 * brackets. Construction, any number of line() calls and one finish() must come in that order,
 * since the output is valid JSON only once finish() has run.
 */
#include "check_json.hpp"

#include "json_text.hpp"

namespace tarn::tool {
namespace {

// An indent of -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8
// where the default would throw.
std::string compact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

CheckJsonWriter::CheckJsonWriter(std::ostream& out, const std::string& path, const BeatmapView& map)
    : out_(out) {
  const Summary summary = summarize(map);
  Json head = Json::object();
  head["path"] = json_text(path);
  visit_summary_file(summary, [&](const char* name, const auto& v) { head[name] = json_value(v); });
  head["FormatVersion"] = summary.format_version;
  Json counts = Json::object();
  visit_summary_counts(summary,
                       [&](const char* name, const auto& v) { counts[name] = json_value(v); });
  head["counts"] = std::move(counts);
  std::string text = compact(head);
  text.pop_back();  // the closing brace: the lines follow
  out << text << ",\"lines\":[";
}

void CheckJsonWriter::line(const ReportedLine& line) {
  Json j = Json::object();
  j["number"] = line.number;
  j["section"] = std::string(line.section);
  j["kind"] = line.verdict == LineVerdict::Rejected ? "rejected" : "unhandled";
  j["count"] = line.count;
  j["text"] = json_text(line.text);
  // The comma goes before each element but the first, so no trailing comma is left and zero lines
  // give an empty array.
  out_ << (first_ ? "" : ",") << compact(j);
  first_ = false;
}

void CheckJsonWriter::finish() { out_ << "]}\n"; }

void write_check_json_error(std::ostream& out, const std::string& path, const std::string& error) {
  Json j = Json::object();
  j["path"] = json_text(path);
  j["error"] = json_text(error);
  out << compact(j) << "\n";
}

}  // namespace tarn::tool
