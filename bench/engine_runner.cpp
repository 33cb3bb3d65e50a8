/*
 * Loads an engine library and sizes one set of output arrays that serves every file of an input. A
 * text scan gives the first capacities, allocate() builds the arrays and points record_ at them,
 * and trial parses then double whatever came back full. Allocation and trials repeat until every
 * file fits, so the constructor returns with arrays already proven against the whole input.
 */
#include "engine_runner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarn::bench {
namespace {

// Upper bounds per array from one plain pass over the text: every line of a section could be
// one element, and every "|" in [HitObjects] could start a control point or a segment.
ArrayCapacities estimate(const std::string& text) {
  ArrayCapacities c;
  std::string_view section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line[0] == '[') {
      // Cutting after the bracket drops a trailing CR, so "[Events]\r" still matches. Without a
      // "]", npos + 1 wraps to 0 and the section becomes empty, so the lines below it are not
      // counted.
      section = line.substr(0, line.find(']') + 1);
    } else if (section == "[Events]") {
      ++c.breaks;
    } else if (section == "[Colours]") {
      ++c.combo_colours;
    } else if (section == "[TimingPoints]") {
      ++c.timing_points;
    } else if (section == "[HitObjects]") {
      ++c.hit_objects;
      // The object type is not parsed here, so each line counts as a possible slider too; blank
      // lines also count, which only raises the bound.
      ++c.sliders;
      const auto bars = static_cast<uint64_t>(std::count(line.begin(), line.end(), '|'));
      c.control_points += bars;
      c.path_segments += bars;
    }
    start = end + 1;
  }
  return c;
}

}  // namespace

const EngineDescriptor* load_engine(const char* path) {
  // RTLD_NOW resolves symbols here rather than during a timed parse, and RTLD_LOCAL keeps the
  // symbols of two loaded builds apart. The handle is never closed, so the returned descriptor
  // stays mapped.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
    std::exit(1);
  }
  auto entry = reinterpret_cast<EngineEntryFunction>(dlsym(handle, TARN_ENGINE_SYMBOL));
  if (entry == nullptr || entry()->abi_version != TARN_ABI_VERSION) {
    std::fprintf(stderr, "%s: no usable %s\n", path, TARN_ENGINE_SYMBOL);
    std::exit(1);
  }
  return entry();
}

// Files are parsed one at a time into the same arrays, so each capacity is the largest need of a
// single file, not the sum: files with 100 and 300 hit objects need 300. Velocity presets have no
// estimate and grow only through the trial parses.
EngineArrays::EngineArrays(const EngineDescriptor* engine, const Input& input) {
  for (const InputFile& file : input.files) {
    const ArrayCapacities c = estimate(file.bytes);
    capacities_.breaks = std::max(capacities_.breaks, c.breaks);
    capacities_.combo_colours = std::max(capacities_.combo_colours, c.combo_colours);
    capacities_.timing_points = std::max(capacities_.timing_points, c.timing_points);
    capacities_.hit_objects = std::max(capacities_.hit_objects, c.hit_objects);
    capacities_.sliders = std::max(capacities_.sliders, c.sliders);
    capacities_.path_segments = std::max(capacities_.path_segments, c.path_segments);
    capacities_.control_points = std::max(capacities_.control_points, c.control_points);
  }
  allocate();
  while (!fits_every_file(engine, input)) allocate();
}

void EngineArrays::allocate() {
  breaks_.assign(capacities_.breaks, {});
  combo_colours_.assign(capacities_.combo_colours, {});
  timing_points_.assign(capacities_.timing_points, {});
  hit_objects_.assign(capacities_.hit_objects, {});
  sliders_.assign(capacities_.sliders, {});
  path_segments_.assign(capacities_.path_segments, {});
  control_points_.assign(capacities_.control_points, {});
  velocity_presets_.assign(capacities_.velocity_presets, 0.0);
  // assign() may have moved the storage, so the record is rebuilt after it. Here the second member
  // of each span holds the room available, while in a parse result count is the number stored.
  record_ = Beatmap{};
  record_.Breaks = {breaks_.data(), capacities_.breaks};
  record_.ComboColours = {combo_colours_.data(), capacities_.combo_colours};
  record_.TimingPoints = {timing_points_.data(), capacities_.timing_points};
  record_.HitObjects = {hit_objects_.data(), capacities_.hit_objects};
  record_.Sliders = {sliders_.data(), capacities_.sliders};
  record_.PathSegments = {path_segments_.data(), capacities_.path_segments};
  record_.ControlPoints = {control_points_.data(), capacities_.control_points};
  record_.VelocityPresets = {velocity_presets_.data(), capacities_.velocity_presets};
}

// A full array is the only way a count can reach its capacity; double any that did.
bool EngineArrays::fits_every_file(const EngineDescriptor* engine, const Input& input) {
  bool fits = true;
  for (const InputFile& file : input.files) {
    const Beatmap map = parse_file(engine, file, record_);
    auto check = [&](uint64_t count, uint64_t& capacity) {
      // An exactly filled array counts as full, since it may have been cut short: 512 of 512
      // becomes 1024. The capacity must start above zero, because 0 >= 0 would double to 0
      // forever. record_ keeps its old size until allocate(), so another file storing 512 in this
      // pass is compared with 1024 and does not double it again.
      if (count >= capacity) {
        capacity *= 2;
        fits = false;
      }
    };
    check(map.Breaks.count, capacities_.breaks);
    check(map.ComboColours.count, capacities_.combo_colours);
    check(map.TimingPoints.count, capacities_.timing_points);
    check(map.HitObjects.count, capacities_.hit_objects);
    check(map.Sliders.count, capacities_.sliders);
    check(map.PathSegments.count, capacities_.path_segments);
    check(map.ControlPoints.count, capacities_.control_points);
    check(map.VelocityPresets.count, capacities_.velocity_presets);
  }
  return fits;
}

}  // namespace tarn::bench
