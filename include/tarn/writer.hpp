// Writing a map back as `.osu` text, from an EditableBeatmap (tarn/editable.hpp).
//
// With a source (a copy made from a parse result), the text is the source with only what changed
// rewritten: every line no edit touches is copied byte for byte (comments, blank lines, unknown
// keys and sections, event lines the record does not model, lines the reader rejected, the line
// ends and the byte-order mark). A changed setting rewrites the value of the line that set it (or
// adds the key to its section, or the section in the usual order); the lines of an array follow
// the array's order: an edited element's line is rewritten in place, a removed element loses its
// line, an inserted one gets a new line where it stands. With no change at all the text is the
// source itself.
//
// Without a source, or with WriteOptions::canonical, every line the record models is written in
// its canonical form ("Key: value", shortest numbers, one line per element); canonical keeps a
// source's other lines where they are.
//
// Numbers are written in the shortest form that reads back to the same value: whole-number
// positions below format version 128, the time offset of versions 4 and below taken back off.
//
// The promise: reading the text back with the engine gives the copy after normalize() (tarn/
// editable.hpp), every field, element (reals bit for bit) and counter, the path counters aside.
// The writer checks it by reading its own text back; an edit it cannot keep that promise for (a
// NaN or out-of-range time or position, a fractional position below version 128, a slider whose
// points and segments disagree, a line break or separator inside a one-line text, a value the
// format would clamp) throws WriteError naming the element and field, and nothing is returned.
//
// Cost: an unedited copy is returned as is; otherwise one pass to find the lines of the changed
// arrays, the new lines, and one parse of the result to check it. The check parses into the
// calling thread's scratch arrays (those of the owning parses), and the source's lines and the new
// lines are kept in memory the thread keeps for its next write (a few times the size of the
// largest map it wrote): a thread that writes many maps does not pay for fresh pages each time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tarn/editable.hpp"
#include "tarn/engine.h"
#include "tarn/export.hpp"

namespace tarn {

// An edit that cannot be written. what() names the element and field; the parts are also here.
class TARN_API WriteError : public std::invalid_argument {
 public:
  WriteError(std::string field, int64_t index, const std::string& message);
  // The setting ("ApproachRate") or "Array.Field" ("HitObjects.Time"); index: the element, or -1.
  const std::string& field() const noexcept { return field_; }
  int64_t index() const noexcept { return index_; }

 private:
  std::string field_;
  int64_t index_;
};

struct WriteOptions {
  // Rewrite every line the record models in canonical form (tarn fmt), not only the edited ones.
  bool canonical = false;
};

// The text of the map, read back for the check by `reader` (a loaded engine's descriptor). Pure:
// no files, no threads.
TARN_API std::string write(const EditableBeatmap& map, const EngineDescriptor& reader,
                           const WriteOptions& options = {});
// The same with the process-wide engine (tarn::Engine::shared()).
TARN_API std::string write(const EditableBeatmap& map, const WriteOptions& options = {});

// Writes the map to path atomically: a temporary file in the same directory, flushed to disk, then
// renamed over path, so that a failed write leaves the old file (or none) and never a part of one.
// Throws WriteError as write() does (nothing is created then) and Error (ReadFailed) when the file
// system refuses.
TARN_API void save(const EditableBeatmap& map, const std::filesystem::path& path,
                   const WriteOptions& options = {});
// The atomic replacement alone, for any bytes.
TARN_API void replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarn
