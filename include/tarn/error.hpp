// The one exception type of the host API. Parsing itself never fails (bad lines are counted in
// the record); what can fail is finding the engine and reading the input.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tarn/export.hpp"

namespace tarn {

enum class ErrorCode {
  FileNotFound,        // the path names nothing
  NotAFile,            // the path names a directory (or another non-readable kind of file)
  ReadFailed,          // open, read or map failed for another reason (see os_error())
  EngineNotFound,      // no engine library could be loaded from any place searched
  EngineInvalid,       // a library was loaded but is not a compatible engine
  BackendUnsupported,  // the AVX2 build was requested on a processor (or OS) without AVX2
};

class TARN_API Error : public std::runtime_error {
 public:
  Error(ErrorCode code, const std::string& message, std::filesystem::path path = {},
        std::error_code os_error = {});

  ErrorCode code() const noexcept { return code_; }
  // The file or library the error is about; empty when none.
  const std::filesystem::path& path() const noexcept { return path_; }
  // The operating system's error, when one caused this error.
  std::error_code os_error() const noexcept { return os_error_; }

 private:
  ErrorCode code_;
  std::filesystem::path path_;
  std::error_code os_error_;
};

}  // namespace tarn
