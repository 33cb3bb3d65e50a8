/*
 * Parses one input and prints its whole record as a single JSON value on standard output, with the
 * derived timing and the geometry added as extra keys when asked for; an engine or input that
 * fails to load returns before anything is printed.
 */
#include <iostream>

#include "commands.hpp"
#include "common.hpp"
#include "derived_json.hpp"
#include "geometry_json.hpp"
#include "record_json.hpp"

namespace tarn::tool {

int run_dump(const DumpOptions& options) {
  std::optional<Engine> engine = load_engine(options.scalar);
  if (!engine) return Unreadable;
  std::optional<Buffer> input = read_input(options.file);
  if (!input) return Unreadable;
  ParseOptions parse;
  parse.flags = options.flags;
  const ParsedBeatmap map = engine->parse(std::move(*input), parse);
  // The buffer was moved into the parse, so the preamble is read from the record's own view of the
  // input.
  warn_if_not_beatmap(options.file, read_preamble(map.input()), parse.defaults.FormatVersion);
  Json record = record_json(map);
  if (options.derived) record["Derived"] = derived_json(map);
  if (options.geometry) record["Geometry"] = geometry_json(map);
  std::cout << record.dump(options.indent, ' ', false, Json::error_handler_t::replace) << "\n";
  return Clean;
}

}  // namespace tarn::tool
