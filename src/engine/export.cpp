// The library's only exported symbol.
#include "engine/driver.h"

namespace tarn {
namespace {

constexpr EngineDescriptor kDescriptor{TARN_ABI_VERSION, &parse_beatmap};

}  // namespace

extern "C" __attribute__((visibility("default"))) const EngineDescriptor* tarn_engine_v2(void) {
  return &kDescriptor;
}

}  // namespace tarn
