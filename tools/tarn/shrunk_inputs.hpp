// Large input files are mapped (the rule of tarn::Buffer::open_file). A mapped file that shrinks
// while it is parsed makes the kernel raise SIGBUS on access. The tool then says that an input
// file shrank while it was parsed (not which one: the handler only writes a fixed message) and
// ends with the unreadable-input status, instead of dying with a bus error.
#pragma once

namespace tarn::tool {

void report_shrunk_inputs_cleanly();

}  // namespace tarn::tool
