// The writer: the source with only what changed rewritten, or the canonical text of a record made
// from scratch, checked by reading it back. Every change is a patch on a byte range of the source
// (a line replaced or removed, lines inserted at a line start); the text is the source with the
// patches applied in order.
#include "tarn/writer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "record_difference.hpp"
#include "tarn/beatmap_view.hpp"
#include "writer_lines.hpp"
#include "writer_read_back.hpp"
#include "writer_settings.hpp"
#include "writer_source.hpp"

namespace tarn {

namespace {

// A negative index marks a field that is not an array element and is left out of the text:
// ("Breaks.EndTime", 3, "x") gives "Breaks.EndTime[3]: x", while index -1 gives "Breaks.EndTime:
// x".
std::string describe(const std::string& field, int64_t index, const std::string& message) {
  std::string text;
  text.append(field);
  if (index >= 0) text.append("[").append(std::to_string(index)).append("]");
  text.append(": ").append(message);
  return text;
}

}  // namespace

// The base class is initialised before the members, so describe() reads field before it is moved
// into field_.
WriteError::WriteError(std::string field, int64_t index, const std::string& message)
    : std::invalid_argument(describe(field, index, message)),
      field_(std::move(field)),
      index_(index) {}

namespace writing {
namespace {

// The new text of every patch lives in one string (Writer::text_), patches hold its range: one
// allocation for all the lines an edit rewrites.
struct Patch {
  // Half-open range of source bytes that the text takes the place of.
  std::size_t first;
  std::size_t last;  // == first for an insertion
  // An offset into Writer::text_, not a pointer: the string may move as later patches append to
  // it.
  std::size_t text_first;
  std::size_t text_size;
  // The patch's position in patches_ when it was made; assemble() uses it to keep patches at the
  // same offset in the order they were asked for.
  std::size_t order;
};

// What a write needs besides its result, kept for the next write on the same thread: the lines of
// the source, the patches and their text come to a few times the map's size, and fresh pages for
// them cost more than the writing itself. A thread keeps them at the size of the largest map it
// wrote.
struct Buffers {
  // The lines held here belong to the latest source read; constructing a Writer over these buffers
  // overwrites them.
  SourceLayout layout;
  std::vector<Patch> patches;
  std::string text;
  std::vector<SourceLine> candidates;
};

// There is one set for each thread, so two Writers on the same thread must not be in use at once:
// the second would clear the patches of the first.
Buffers& buffers_of_this_thread() {
  thread_local Buffers buffers;
  return buffers;
}

// Sections whose array elements are one line each, with how their lines are written.
enum class LineArray { Breaks, ComboColours, TimingPoints, HitObjects };

// Compares the record wanted (after_) with the one the source gives (before_) and turns each
// difference into a patch. It is used once: construct it, then call run(). A field that goes into
// a section the file lacks is gathered in pending_ and becomes a patch only at the end.
class Writer {
 public:
  // expected, before, reader and buffers are kept as references, so they must outlive run().
  Writer(const EditableBeatmap& expected, const Beatmap& before,
         std::span<const unsigned char> source, const EngineDescriptor& reader, bool canonical,
         bool scratch, Buffers& buffers)
      : map_(expected),
        after_(expected.record()),
        before_(before),
        layout_(buffers.layout),
        reader_(reader),
        context_(context_for(expected.fields.FormatVersion)),
        scratch_(scratch),
        patches_(buffers.patches),
        text_(buffers.text),
        candidates_(buffers.candidates) {
    read_layout(source, layout_);
    // clear() drops the patches of the previous write but keeps the vector's memory, which is the
    // point of reusing the buffers.
    patches_.clear();
    text_.clear();
    // A new version can change the text of an element whose value did not change. Time 1000 is
    // written 976 in version 4, where the offset is 24, and 1000 in version 5, so every element
    // line has to be rewritten.
    const bool version_changed = before.FormatVersion != expected.fields.FormatVersion;
    rewrite_elements_ = canonical || version_changed || scratch;
    rewrite_settings_ = canonical || version_changed || scratch;
    text_.reserve(source.size() + 64);
  }

  std::string run() {
    // Comes first because patches at one offset keep their order of creation. On an empty source
    // everything is inserted at the same place, and the version line must precede the sections.
    write_version_line();
    write_settings();
    write_velocity_presets();
    write_event_file(Place::BackgroundEvent);
    write_event_file(Place::VideoEvent);
    write_array(LineArray::Breaks);
    write_array(LineArray::TimingPoints);
    write_array(LineArray::ComboColours);
    write_array(LineArray::HitObjects);
    if (scratch_) {
      // A canonical file has these sections even when they are empty.
      for (Section s : {Section::Events, Section::TimingPoints, Section::HitObjects})
        if (!layout_.last_run(s)) pending_[static_cast<unsigned>(s)].created = true;
    }
    // Has to follow every write above, since each of them may still add lines to pending_.
    add_new_sections();
    return assemble();
  }

 private:
  // A section the source does not have. body holds its lines, each with its line end; the header
  // is added in add_new_sections(). created may be set with an empty body, which gives a header
  // alone.
  struct NewSection {
    bool created = false;
    std::string body;
  };

  // ---- Patches ------------------------------------------------------------------------------

  void replace(const SourceLine& line, std::string_view text) { add(line.first, line.end, text); }
  // Runs to line.next, so the line end goes too and no blank line stays behind; replace() stops at
  // line.end and keeps the source's own line end.
  void remove(const SourceLine& line) { add(line.first, line.next, {}); }
  // The text must carry its own line ends, as nothing is taken from the source around it.
  void insert(std::size_t at, std::string_view lines) { add(at, at, lines); }
  void add(std::size_t first, std::size_t last, std::string_view text) {
    // The offset and the order are read before the push and the append, so they are the start of
    // this patch's text and its own position.
    patches_.push_back({first, last, text_.size(), text.size(), patches_.size()});
    text_.append(text);
  }
  // A patch whose text is text_[mark, end), appended through an Appender.
  void add_appended(std::size_t first, std::size_t last, std::size_t mark, std::size_t end) {
    // The text is in text_ already, so only its range is recorded.
    patches_.push_back({first, last, mark, end - mark, patches_.size()});
  }
  // One line (without its end) appended to a section, made when the file has none.
  void append_to_section(Section section, const std::string& line) {
    // A section may appear in several runs; new lines go to the end of the last one, after what
    // the earlier ones set.
    if (const SectionRun* run = layout_.last_run(section)) {
      insert(run->append, line + std::string(layout_.eol));
    } else {
      // Several lines may be added to the same missing section; they gather in one body under one
      // header.
      NewSection& n = pending_[static_cast<unsigned>(section)];
      n.created = true;
      n.body += line;
      n.body += layout_.eol;
    }
  }

  // Gives each missing section its place by section number: in front of the first run with a
  // higher number, or at the end of the file when there is none. Two new sections in front of the
  // same header share an offset, and creation order keeps them ascending.
  void add_new_sections() {
    for (unsigned s = 1; s <= kSectionCount; ++s) {
      const NewSection& n = pending_[s];
      if (!n.created) continue;
      const std::string header(section_header(static_cast<Section>(s)));
      const SectionRun* later = nullptr;
      for (const SectionRun& run : layout_.runs)
        if (run.section != Section::None && static_cast<unsigned>(run.section) > s) {
          later = &run;
          break;
        }
      // The blank line goes between the new section and its neighbour: after the body when another
      // section follows, before the header when the section ends the file.
      const std::string eol(layout_.eol);
      if (later)
        insert(later->header.first, header + eol + n.body + eol);
      else
        insert(layout_.bytes.size(), eol + header + eol + n.body);
    }
  }

  // Copies the source up to each patch, then the patch's text, then skips the bytes it replaces.
  // The cursor at only moves forward, which is why the patches must be sorted and must not
  // overlap.
  std::string assemble() {
    const auto before = [](const Patch& a, const Patch& b) {
      if (a.first != b.first) return a.first < b.first;
      const bool a_insert = a.first == a.last, b_insert = b.first == b.last;
      // An insertion goes before a replacement at the same offset. With a line at 100 to 120
      // replaced and another inserted at 100, the insertion leaves at on 100 and the replacement
      // then moves it to 120; the other way round, the insertion's 100 would be behind 120 and
      // count as an overlap.
      if (a_insert != b_insert) return a_insert;
      return a.order < b.order;
    };
    // Patches are made section by section in file order, so they are mostly in order already.
    if (!std::is_sorted(patches_.begin(), patches_.end(), before))
      std::stable_sort(patches_.begin(), patches_.end(), before);
    const auto bytes = layout_.bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8 + 64);
    std::size_t at = 0;
    for (const Patch& p : patches_) {
      // Not a fault of the caller's values but of the patches made here, hence logic_error and not
      // WriteError.
      if (p.first < at) throw std::logic_error("the writer's patches overlap");
      out.append(reinterpret_cast<const char*>(bytes.data()) + at, p.first - at);
      at = p.first;
      // Looks at the output, not the source, so it adds a line end once: after the first insertion
      // at the end of the file the output ends in a line break, and a second one needs none.
      if (p.first == p.last && p.text_size != 0 && !out.empty() && out.back() != '\n' &&
          out.back() != '\r' && p.first == bytes.size())
        out.append(layout_.eol);  // the last line had no line end
      out.append(text_, p.text_first, p.text_size);
      at = std::max(at, p.last);
    }
    out.append(reinterpret_cast<const char*>(bytes.data()) + at, bytes.size() - at);
    return out;
  }

  // ---- The version line and the settings ----------------------------------------------------

  void write_version_line() {
    const int32_t version = map_.fields.FormatVersion;
    // With canonical set the line is rewritten even when the version is the same, which also
    // brings the number to its plain form.
    if (!rewrite_settings_ && version == before_.FormatVersion) return;
    if (layout_.version_line && !scratch_) {
      const std::string_view line = layout_.text(*layout_.version_line);
      const std::size_t magic = line.find(kVersionMagic);
      // Only an optional sign and the digits after the magic are replaced; what stands before and
      // after them is kept. "+014 x" after the magic becomes "128 x" for version 128.
      std::size_t digits = magic + kVersionMagic.size();
      std::size_t end = digits;
      if (end < line.size() && (line[end] == '+' || line[end] == '-')) ++end;
      while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
      replace(*layout_.version_line, std::string(line.substr(0, digits)) + std::to_string(version) +
                                         std::string(line.substr(end)));
    } else {
      // There is no line to replace, so one is inserted where the content starts.
      insert(layout_.start,
             std::string(kVersionMagic) + std::to_string(version) + std::string(layout_.eol));
    }
  }

  static std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }

  // The last line of the section that sets `key` with a value the reader accepts.
  const SourceLine* key_line(Section section, std::string_view key) {
    const auto& lines = layout_.content[static_cast<unsigned>(section)];
    // Searched from the end because a later accepted line overrides an earlier one.
    for (std::size_t k = lines.size(); k-- > 0;) {
      const std::string_view text = layout_.text(lines[k]);
      const std::size_t colon = text.find(':');
      if (colon == std::string_view::npos) continue;
      if (trim_blanks(text.substr(0, colon)) != key) continue;
      // The line is handed alone to the reader, so the writer needs no copy of its value rules. If
      // the last line for a key holds a value the reader rejects, the search goes on to the line
      // above, which is the one in effect.
      const std::string_view one[] = {text};
      if (stored_from_lines(reader_, before_.FormatVersion, section, one) != 0) return &lines[k];
    }
    return nullptr;
  }

  // Replaces the value on the line in effect, or appends a new line when no line sets the key.
  void write_key(Section section, std::string_view key, const std::string& value) {
    if (const SourceLine* line = scratch_ ? nullptr : key_line(section, key)) {
      const std::string_view text = layout_.text(*line);
      // The source's spelling up to the value is kept: "Key :  5" set to 7 becomes "Key :  7".
      // Whatever followed the old value on that line goes with it.
      std::size_t start = text.find(':') + 1;
      while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
      replace(*line, std::string(text.substr(0, start)) + value);
      return;
    }
    // General and Editor lines are written "Key: value", the others "Key:value". An empty value
    // gets no space, so the line does not end in a blank.
    const bool spaced = section == Section::General || section == Section::Editor;
    append_to_section(section, std::string(key) + (spaced && !value.empty() ? ": " : ":") + value);
  }

  bool key_present(Section section, std::string_view key) {
    return !scratch_ && key_line(section, key) != nullptr;
  }

  // Handles the settings that have a key line of their own; those stored elsewhere are skipped
  // here and written by the other methods run() calls.
  void write_settings() {
    visit_settings([&](auto field) {
      const SettingPlace* place = place_of(field.name);
      if (place->place != Place::Key) return;
      const auto& now = field.of(after_);
      // What the file gives for this key when its line is left as it is.
      bool changed = !same_value(now, field.of(before_));
      // Without an ApproachRate line the reader takes OverallDifficulty for it. If both were 8 and
      // only OverallDifficulty becomes 9, ApproachRate looks unchanged but would read back as 9,
      // so it is compared with the new OverallDifficulty and gets a line.
      if (field.name == "ApproachRate" && !key_present(Section::Difficulty, "ApproachRate"))
        changed = !same_value(after_.ApproachRate, after_.OverallDifficulty);
      // An unchanged setting is rewritten only if the file already has its key; a canonical
      // rewrite does not add keys the source left out. From scratch, each setting with a key is
      // written.
      if (!changed && !(rewrite_settings_ && (scratch_ || key_present(place->section, field.name))))
        return;
      std::string value;
      append_setting_value(value, after_, field.name, context_);
      write_key(place->section, field.name, value);
    });
  }

  // Written only when the list differs, even in a canonical rewrite.
  void write_velocity_presets() {
    const auto& now = map_.velocity_presets;
    const std::span<const double> was(before_.VelocityPresets.data, before_.VelocityPresets.count);
    bool changed = now.size() != was.size();
    for (std::size_t k = 0; !changed && k < now.size(); ++k) changed = !same_value(now[k], was[k]);
    if (!changed) return;
    std::string value;
    append_velocity_presets(value, map_);
    // Any VelocityPresets line counts, whatever its value: the last one defines the list.
    const auto& lines = layout_.content[static_cast<unsigned>(Section::Editor)];
    // From the end, to reach the line that defines the list. From scratch there are no lines, and
    // control falls through to the append below.
    for (std::size_t k = lines.size(); k-- > 0;) {
      const std::string_view text = layout_.text(lines[k]);
      const std::size_t colon = text.find(':');
      if (colon != std::string_view::npos &&
          trim_blanks(text.substr(0, colon)) == "VelocityPresets") {
        std::size_t start = colon + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
        // An emptied list keeps its line with nothing after the colon; the line is not removed.
        replace(lines[k], std::string(text.substr(0, start)) + value);
        return;
      }
    }
    append_to_section(Section::Editor, "VelocityPresets: " + value);
  }

  // Swaps the file name on the last event line that names one and leaves that line's other columns
  // as they are. An emptied name is written as a pair of quotes.
  void write_event_file(Place which) {
    const bool background = which == Place::BackgroundEvent;
    const StrView now = background ? after_.BackgroundFile : after_.VideoFile;
    const StrView was = background ? before_.BackgroundFile : before_.VideoFile;
    const std::string_view name = background ? "BackgroundFile" : "VideoFile";
    // An unchanged name is left alone, also in a canonical rewrite; from scratch a name that is
    // present is written.
    if (same_value(now, was) && !(scratch_ && now.length != 0)) return;
    std::string file;
    append_event_file(file, now, name);
    const auto& lines = layout_.content[static_cast<unsigned>(Section::Events)];
    for (std::size_t k = lines.size(); k-- > 0 && !scratch_;) {
      const std::string_view text = layout_.text(lines[k]);
      const auto word = event_type_word(text);
      if (!word || !(background ? *word == "0" : (*word == "1" || *word == "Video"))) continue;
      // Starts past the comma behind the type word, so it finds the second comma. In
      // 0,0,"bg.jpg",0,0 that is position 3, and after is position 12: the text kept is 0,0, in
      // front and ,0,0 behind.
      const std::size_t column = text.find(',', word->size() + 1);
      if (column == std::string_view::npos) continue;  // no file column: sets nothing
      const std::size_t after = text.find(',', column + 1);
      replace(lines[k], std::string(text.substr(0, column + 1)) + file +
                            (after == std::string_view::npos ? std::string()
                                                             : std::string(text.substr(after))));
      return;
    }
    append_to_section(Section::Events, std::string(background ? "0,0," : "Video,0,") + file);
  }

  // ---- Arrays -------------------------------------------------------------------------------

  static Section section_of(LineArray a) {
    switch (a) {
      case LineArray::Breaks:
        return Section::Events;
      case LineArray::ComboColours:
        return Section::Colours;
      case LineArray::TimingPoints:
        return Section::TimingPoints;
      case LineArray::HitObjects:
        // HitObjects leaves the switch and is handled below it, here and in count() and same().
        break;
    }
    return Section::HitObjects;
  }

  std::size_t count(const Beatmap& r, LineArray a) const {
    switch (a) {
      case LineArray::Breaks:
        return r.Breaks.count;
      case LineArray::ComboColours:
        return r.ComboColours.count;
      case LineArray::TimingPoints:
        return r.TimingPoints.count;
      case LineArray::HitObjects:
        break;
    }
    return r.HitObjects.count;
  }

  // Element i of before_ and element j of after_ write the same line.
  bool same(LineArray a, std::size_t i, std::size_t j) const {
    switch (a) {
      case LineArray::Breaks:
        return same_element(before_.Breaks.data[i], after_.Breaks.data[j]);
      case LineArray::ComboColours:
        return same_element(before_.ComboColours.data[i], after_.ComboColours.data[j]);
      case LineArray::TimingPoints:
        return same_element(before_.TimingPoints.data[i], after_.TimingPoints.data[j]);
      case LineArray::HitObjects:
        break;
    }
    const HitObject& x = before_.HitObjects.data[i];
    const HitObject& y = after_.HitObjects.data[j];
    // Inserting one slider shifts the SliderIndex of those after it without changing their lines,
    // so the index is left out and the sliders themselves are compared below. NewCombo and
    // ComboOffset are not among the columns append_hit_object() writes.
    if (!same_element(x, y, {"SliderIndex", "NewCombo", "ComboOffset"})) return false;
    if ((x.SliderIndex < 0) != (y.SliderIndex < 0)) return false;
    if (x.SliderIndex < 0) return true;
    const Slider& s = before_.Sliders.data[x.SliderIndex];
    const Slider& t = after_.Sliders.data[y.SliderIndex];
    // Where a slider's points and segments start is a matter of storage, not of text. The counts
    // are still compared here, so the loops below can use those of s for both sliders.
    if (!same_element(s, t, {"FirstPoint", "FirstSegment"})) return false;
    for (uint32_t k = 0; k < s.PointCount; ++k)
      if (!same_element(before_.ControlPoints.data[s.FirstPoint + k],
                        after_.ControlPoints.data[t.FirstPoint + k]))
        return false;
    for (uint32_t k = 0; k < s.SegmentCount; ++k)
      if (!same_element(before_.PathSegments.data[s.FirstSegment + k],
                        after_.PathSegments.data[t.FirstSegment + k]))
        return false;
    return true;
  }

  void append_line(Appender& out, LineArray a, std::size_t j) const {
    switch (a) {
      case LineArray::Breaks:
        append_break(out, after_.Breaks.data[j], j, context_);
        break;
      case LineArray::ComboColours:
        append_colour(out, after_.ComboColours.data[j], j);
        break;
      case LineArray::TimingPoints:
        append_timing_point(out, after_.TimingPoints.data[j], j, context_);
        break;
      case LineArray::HitObjects:
        // Takes the whole map, not one element: a slider's line also draws on its sliders, points
        // and segments.
        append_hit_object(out, map_, j, context_);
        break;
    }
  }

  // Break lines share [Events] with other events and are picked out first; for the other arrays
  // each content line of the section is a candidate. The result for Breaks lives in candidates_
  // and lasts until the next such call.
  const std::vector<SourceLine>& candidates(LineArray a) {
    const auto& lines = layout_.content[static_cast<unsigned>(section_of(a))];
    if (a != LineArray::Breaks) return lines;
    candidates_.clear();
    for (const SourceLine& l : lines)
      if (is_break_line(layout_.text(l))) candidates_.push_back(l);
    return candidates_;
  }

  // Elements equal at both ends keep their lines; the stretch between is rewritten pair by pair,
  // then surplus old lines are removed or surplus new ones inserted. With 5 old elements and one
  // added after the second, prefix is 2 and suffix 3, so old_end is 2, new_end is 3, and a single
  // line is inserted.
  void write_array(LineArray a) {
    const std::size_t n_old = count(before_, a), n_new = count(after_, a);
    std::size_t prefix = 0, suffix = 0;
    if (!rewrite_elements_) {
      while (prefix < n_old && prefix < n_new && same(a, prefix, prefix)) ++prefix;
      // Bounded by what the prefix left, so no element is counted twice. For old A A and new A the
      // prefix is 1 and the suffix stays 0, which removes the second A.
      while (suffix < n_old - prefix && suffix < n_new - prefix &&
             same(a, n_old - 1 - suffix, n_new - 1 - suffix))
        ++suffix;
      if (prefix == n_old && prefix == n_new) return;
    }
    const Section section = section_of(a);
    // The lines of the elements: every candidate line, unless the reader rejected some.
    std::vector<SourceLine> kept;
    const std::vector<SourceLine>* element_lines_of = &kept;
    if (n_old != 0) {
      const std::vector<SourceLine>& all = candidates(a);
      // With equal counts the k-th candidate belongs to element k. Otherwise element_lines() finds
      // with the reader's help which lines gave an element; lines is indexed by element from here
      // on.
      if (all.size() == n_old)
        element_lines_of = &all;
      else
        kept = element_lines(layout_, section, all, n_old, before_.FormatVersion, reader_);
    }
    const std::vector<SourceLine>& lines = *element_lines_of;
    const std::size_t old_end = n_old - suffix, new_end = n_new - suffix;
    std::size_t i = prefix, j = prefix;
    {
      // One appender for all the rewritten lines: room is made in steps, not line by line.
      Appender out(text_);
      // While the Appender is writing to text_, patches are made with add_appended() only. Its
      // block closes before remove() and insert() append to the same string.
      for (; i < old_end && j < new_end; ++i, ++j) {
        // An element within the stretch that did not change keeps its source bytes.
        if (!rewrite_elements_ && same(a, i, j)) continue;
        const std::size_t mark = out.size();
        append_line(out, a, j);
        add_appended(lines[i].first, lines[i].end, mark, out.size());
      }
    }
    // At most one of the two leftovers exists: the loop above stops when either the old or the new
    // elements run out.
    for (; i < old_end; ++i) remove(lines[i]);
    if (j == new_end) return;
    std::string inserted;
    {
      Appender out(inserted);
      for (; j < new_end; ++j) {
        append_line(out, a, j);
        out.put(layout_.eol);
      }
    }
    // The new lines follow the last line just rewritten. Failing that they go after the element
    // before them, in front of the first element, at the end of the section, or into a new
    // section, whichever applies first.
    if (old_end > prefix) {
      insert(lines[old_end - 1].next, std::move(inserted));
    } else if (prefix > 0) {  // right after the element before it
      insert(lines[prefix - 1].next, std::move(inserted));
    } else if (prefix < n_old) {
      // Nothing precedes the new elements and all old ones are in the suffix, so they go in front
      // of the first old line.
      insert(lines[prefix].first, std::move(inserted));
    } else if (const SectionRun* run = layout_.last_run(section)) {
      insert(run->append, std::move(inserted));
    } else {
      NewSection& n = pending_[static_cast<unsigned>(section)];
      n.created = true;
      n.body += inserted;
    }
  }

  const EditableBeatmap& map_;
  Beatmap after_;
  const Beatmap& before_;
  SourceLayout& layout_;
  const EngineDescriptor& reader_;
  LineContext context_;
  bool scratch_;
  // When set, write_array() compares nothing and writes each element's line anew.
  bool rewrite_elements_ = false;
  bool rewrite_settings_ = false;
  std::vector<Patch>& patches_;
  std::string& text_;
  std::vector<SourceLine>& candidates_;  // the break lines of [Events]
  // Indexed by section number; add_new_sections() reads from 1 up, so slot 0 is not used.
  NewSection pending_[kSectionCount + 1];
};

bool unchanged(const Beatmap& a, const Beatmap& b) { return !first_difference(a, b).has_value(); }

}  // namespace
}  // namespace writing

std::string write(const EditableBeatmap& map, const EngineDescriptor& reader,
                  const WriteOptions& options) {
  const bool scratch = !map.has_source();
  std::span<const unsigned char> source = map.source();
  const auto as_is = [&] {
    return std::string(reinterpret_cast<const char*>(source.data()), source.size());
  };
  // Untouched: no copy, no normalize.
  if (!scratch && !options.canonical && writing::unchanged(map.record(), map.source_record()))
    return as_is();
  // normalize() changes the map, so it runs on a copy and the caller's map stays as it was.
  EditableBeatmap expected = map.clone();
  expected.normalize();
  const Beatmap after = expected.record();
  // Normalizing can undo the only differences there were; the source is then still returned byte
  // for byte.
  if (!scratch && !options.canonical && writing::unchanged(after, map.source_record()))
    return as_is();

  // A record made from scratch is written over an empty source: what an empty text reads as is
  // the baseline every setting is compared with.
  writing::ReadBack empty;
  // Must live as long as the Writer, since before refers to its record.
  if (scratch) empty = writing::read_back(reader, {});
  const Beatmap& before = scratch ? empty.record : map.source_record();
  std::string text = writing::Writer(expected, before, source, reader, options.canonical, scratch,
                                     writing::buffers_of_this_thread())
                         .run();

  const auto bytes = std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  const Beatmap back = writing::read_back_in_scratch(reader, bytes);
  // Compared with the normalized record, the one the Writer was given. A differing count means the
  // reader dropped or added an element; otherwise the value itself came back different. The text
  // is returned only when there is no difference.
  if (const auto d = writing::first_difference(back, after))
    throw WriteError(d->field, d->index,
                     d->count ? "cannot be written as a line the reader keeps"
                              : "cannot be written so that it reads back the same (the format "
                                "would read another value here)");
  return text;
}

}  // namespace tarn
