/*
 * Builds the exception that carries an error code, path and system error beside its message.
 */
#include "tarn/error.hpp"

#include <utility>

namespace tarn {

Error::Error(ErrorCode code, const std::string& message, std::filesystem::path path,
             std::error_code os_error)
    : std::runtime_error(message), code_(code), path_(std::move(path)), os_error_(os_error) {}

}  // namespace tarn
