// Placeholder until the key/value sections are written: lines are read and ignored.
#include "engine/key_value.h"

namespace tarn {

KeyValue split_key_value(const unsigned char* first, const unsigned char*) {
  return KeyValue{{0, first}, {0, first}, false};
}

void parse_key_value_line(Beatmap*, KeyValueState*, SectionId, const unsigned char*,
                          const unsigned char*) {}

}  // namespace tarn
