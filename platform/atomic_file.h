#pragma once

#include <string>

namespace platform {

// Writes a whole file so that it is never seen half-written: the content
// goes to a uniquely named temporary file in the destination's folder, is
// flushed to disk, and only then renamed over the destination. On any error
// the temporary file is removed, an existing destination is left untouched,
// the reason is put in `error` and the result is false.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);

} // namespace platform
