/*
 * Reads x, y, time, type and hit sound in order, each starting where the previous one's comma
 * ended, then lets read_object_tail finish the object by its kind. A leading field that fails ends
 * the line before any count is raised or record stored.
 */
#include "hitobjects/hit_object_line.h"

#include "hitobjects/object_tail.h"
#include "hitobjects/positions.h"
#include "text/format_version.h"
#include "values/integers.h"
#include "values/limits.h"
#include "values/reals.h"

namespace tarn {
namespace {

constexpr double kTimeLimit = kMagnitudeLimitReal;

// A field that must be followed by ",": returns the position after the comma, or nullptr.
const unsigned char* expect_comma(const unsigned char* field, const unsigned char* after,
                                  const unsigned char* end) {
  // An unmoved position means no number was read. The end test must precede the dereference.
  if (after == field || after == end || *after != ',') return nullptr;
  return after + 1;
}

}  // namespace

std::optional<HitObject> read_hit_object_line(Beatmap* out, HitObjectCounts* counts,
                                              const unsigned char* first,
                                              const unsigned char* end) {
  const unsigned char* p = first;
  float x = 0.0f;
  p = expect_comma(p, parse_float_limited(p, end, &x, kPositionLimit), end);
  if (p == nullptr) return std::nullopt;
  float y = 0.0f;
  p = expect_comma(p, parse_float_limited(p, end, &y, kPositionLimit), end);
  if (p == nullptr) return std::nullopt;
  double time = 0.0;
  p = expect_comma(p, parse_double_limited(p, end, &time, kTimeLimit), end);
  if (p == nullptr) return std::nullopt;
  int64_t type = 0;
  p = expect_comma(p, parse_int_prefix(p, end, &type), end);
  if (p == nullptr) return std::nullopt;
  int64_t hit_sound = 0;
  const unsigned char* after = parse_int_prefix(p, end, &hit_sound);
  // The hit sound may end the line, as in "256,192,1000,1,0", so expect_comma does not fit here.
  if (after == p || (after != end && *after != ',')) return std::nullopt;

  if (!positions_keep_fractions(out->FormatVersion)) {
    x = truncate_position(x);
    y = truncate_position(y);
  }
  ++out->HitObjectGeneralPathCount;

  HitObject object =
      make_hit_object(x, y, time, static_cast<int32_t>(type), static_cast<int32_t>(hit_sound));
  // The tail starts on the comma itself or at the line end; a circle or hold accepts the latter, a
  // slider or spinner rejects it.
  if (!read_object_tail(out, counts, &object, after, end)) return std::nullopt;
  return object;
}

}  // namespace tarn
