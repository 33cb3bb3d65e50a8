// Tarn host API: load the best engine build for this processor and parse beatmaps into owning
// results whose arrays are always large enough.
//
//   tarn::ParsedBeatmap map = tarn::parse_file("song.osu");
//   for (const tarn::HitObject& o : map.hit_objects()) ...
//
// For loops over many files, tarn::Parser (tarn/parser.hpp) reuses its memory from file to file.
//
// The C ABI of the engine itself is tarn/engine.h.
#pragma once

#include "tarn/beatmap_view.hpp"
#include "tarn/buffer.hpp"
#include "tarn/capacity.hpp"
#include "tarn/derived.hpp"
#include "tarn/editable.hpp"
#include "tarn/engine.h"
#include "tarn/engine.hpp"
#include "tarn/error.hpp"
#include "tarn/geometry.hpp"
#include "tarn/memory.hpp"
#include "tarn/parse_options.hpp"
#include "tarn/parsed_beatmap.hpp"
#include "tarn/parser.hpp"
#include "tarn/reported_lines.hpp"
#include "tarn/section_names.hpp"
#include "tarn/summary.hpp"
#include "tarn/writer.hpp"
