/*
 * Holds the window load for lines close to the input end, and an entry that loads the window
 * itself before running the shared reading.
 */
#include "hitobjects/fast_leading_fields.h"

#include "simd/near_end.h"

namespace tarn {

#if TARN_AVX2

__m256i load_window_near_input_end(const unsigned char* line, const unsigned char* input_last) {
  return simd::load32_partial(line, input_last);
}

FastLeadingFields read_leading_fields_fast(const unsigned char* line, const unsigned char* line_end,
                                           const unsigned char* input_last, LeadingFields* out) {
  // A line end at offset 20 sets bit 20 of ends; from 32 on it lies outside the window and the
  // shift would be undefined.
  LineWindow window = load_line_window(line, input_last);
  // The caller's line end decides, as the section loop's own search would.
  if (line_end - line < 32) window.ends |= 1u << (line_end - line);
  return read_window_leading_fields(window, line, out);
}

#else

FastLeadingFields read_leading_fields_fast(const unsigned char*, const unsigned char*,
                                           const unsigned char*, LeadingFields*) {
  // *out stays unwritten.
  return FastLeadingFields::NotMatched;
}

#endif

}  // namespace tarn
