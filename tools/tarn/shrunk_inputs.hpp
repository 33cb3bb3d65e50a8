// Large input files are mapped (the rule of tarn::Buffer::open_file). A mapped file that shrinks
// while it is parsed makes the kernel raise SIGBUS on access. The tool then says which way the
// input changed under it and ends with the unreadable-input status, instead of dying with a bus
// error.
#pragma once

namespace tarn::tool {

void report_shrunk_inputs_cleanly();

}  // namespace tarn::tool
