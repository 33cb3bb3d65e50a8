// [General], [Editor], [Metadata] and [Difficulty]: split each line at its first ":", find the
// key in the section's table and let its handler store the value. ApproachRate and
// VelocityPresets are not in the tables; they are handled here because their values reach the
// record only at the end step.
#include "keyvalue/key_value.h"

#include <cstring>

#include "keyvalue/key_tables.h"
#include "values/reals.h"
#include "values/whitespace.h"

namespace tarn {
namespace {

bool key_is(StrView key, const char* word, std::size_t length) {
  return key.length == length && std::memcmp(key.data, word, length) == 0;
}

template <typename Table>
void call_handler(Beatmap* out, const Table& table, const KeyValue& kv) {
  const FieldKeyEntry* entry = table_lookup(table, kv.key.data, kv.key.length);
  if (entry == nullptr) return;  // unknown keys are ignored without a count
  if (!entry->handler(out, kv.value.length, kv.value.data)) ++out->ErrorCount;
}

// Remembered for the end step; a rejected line leaves an earlier accepted value in place.
void read_approach_rate(Beatmap* out, KeyValueState* state, StrView value) {
  const RealField rating = parse_rating(value.length, value.data);
  if (!rating.ok) {
    ++out->ErrorCount;
    return;
  }
  state->approach_rate_accepted = true;
  state->approach_rate = rating.value;
}

// The last VelocityPresets line defines the whole list. Bad items are skipped silently; a full
// array ends the line with one error.
void read_velocity_presets(Beatmap* out, KeyValueState* state, StrView value) {
  state->velocity_presets_met = true;
  state->velocity_preset_count = 0;
  const uint64_t capacity = out->VelocityPresets.count;
  const unsigned char* p = value.data;
  const unsigned char* const last = view_end(value);
  while (p < last) {  // text after a final "," is not an item
    const auto* comma =
        static_cast<const unsigned char*>(std::memchr(p, ',', static_cast<std::size_t>(last - p)));
    const unsigned char* item_end = comma != nullptr ? comma : last;
    const RealField item = parse_real_field(trim_unicode_space(make_view(p, item_end)));
    if (item.ok) {
      if (state->velocity_preset_count == capacity) {
        ++out->ErrorCount;
        return;
      }
      out->VelocityPresets.data[state->velocity_preset_count++] = item.value;
    }
    if (comma == nullptr) break;
    p = comma + 1;
  }
}

}  // namespace

KeyValue split_key_value(const unsigned char* first, const unsigned char* last) {
  const auto* colon = static_cast<const unsigned char*>(
      std::memchr(first, ':', static_cast<std::size_t>(last - first)));
  if (colon == nullptr) return KeyValue{make_view(first, first), make_view(last, last), false};
  return KeyValue{trim_unicode_space(make_view(first, colon)),
                  trim_unicode_space(make_view(colon + 1, last)), true};
}

void parse_key_value_line(Beatmap* out, KeyValueState* state, Section section,
                          const unsigned char* first, const unsigned char* last) {
  const KeyValue kv = split_key_value(first, last);
  if (!kv.ok) return;  // no ":": ignored without a count
  switch (section) {
    case Section::General:
      call_handler(out, GeneralKeyTable, kv);
      return;
    case Section::Editor:
      if (key_is(kv.key, "VelocityPresets", 15)) {
        read_velocity_presets(out, state, kv.value);
      } else {
        call_handler(out, EditorKeyTable, kv);
      }
      return;
    case Section::Metadata:
      call_handler(out, MetadataKeyTable, kv);
      return;
    case Section::Difficulty:
      if (key_is(kv.key, "ApproachRate", 12)) {
        read_approach_rate(out, state, kv.value);
      } else {
        call_handler(out, DifficultyKeyTable, kv);
      }
      return;
    default:
      return;
  }
}

}  // namespace tarn
