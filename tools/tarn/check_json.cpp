#include "check_json.hpp"

#include "json_text.hpp"
#include "record_json.hpp"

namespace tarn::tool {
namespace {

std::string compact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

CheckJsonWriter::CheckJsonWriter(std::ostream& out, const std::string& path, const BeatmapView& map)
    : out_(out) {
  const KindCounts kinds = count_kinds(map);
  Json head = Json::object();
  head["path"] = json_text(path);
  head["bytes"] = map.input().size();
  head["beatmap"] = map.looks_like_beatmap();
  head["FormatVersion"] = map->FormatVersion;
  Json counts = Json::object();
  counts["HitObjects"] = map.hit_objects().size();
  counts["Circles"] = kinds.circles;
  counts["Sliders"] = kinds.sliders;
  counts["Spinners"] = kinds.spinners;
  counts["Holds"] = kinds.holds;
  counts["TimingPoints"] = map.timing_points().size();
  counts["Breaks"] = map.breaks().size();
  counts["ComboColours"] = map.combo_colours().size();
  counts["ErrorCount"] = map->ErrorCount;
  counts["UnhandledEventCount"] = map->UnhandledEventCount;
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
