// Symbol visibility of the host library: only what carries TARN_API is exported.
#pragma once

#if defined(TARN_HOST_BUILDING)
#define TARN_API __attribute__((visibility("default")))
#else
#define TARN_API
#endif
