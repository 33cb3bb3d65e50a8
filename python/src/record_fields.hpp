// The scalar fields of the record under their Python names, in record order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tarn/engine.h"
#include "tarn/record_shape.hpp"

namespace tarn::python {

struct RecordField {
  std::string_view python_name;
  std::string_view record_name;
  FieldKind kind;
  std::size_t offset;
};

// The settings, then the counters (tarn/record_table.h).
inline constexpr RecordField kRecordFields[] = {
#define TARN_PYTHON_FIELD(Name, snake, Kind) \
  RecordField{#snake, #Name, FieldKind::Kind, offsetof(Beatmap, Name)},
    TARN_RECORD_SETTINGS(TARN_PYTHON_FIELD) TARN_RECORD_COUNTERS(TARN_PYTHON_FIELD)
#undef TARN_PYTHON_FIELD
};

}  // namespace tarn::python
