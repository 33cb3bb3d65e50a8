// Text of the input as Python str.
//
// The rule: valid UTF-8 is decoded as it is; every maximal run of bytes that does not make a
// valid sequence (overlong forms, surrogates and code points above U+10FFFF are invalid) becomes
// one U+FFFD, exactly as bytes.decode("utf-8", "replace") does. Decoding never raises. This is the
// rule of the `text` member `tarn dump` writes for such strings, so the tool and the package show
// the same text; the exact bytes stay reachable (Beatmap.raw, hit_sample(i, raw=True), ...).
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

namespace tarn::python {

pybind11::str decode_text(std::string_view bytes);

}  // namespace tarn::python
