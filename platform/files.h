#pragma once

// Files and folders: temporary files, the writable-folder test, sizes and
// line endings.

#include <cstdint>
#include <string>

namespace platform {

// The folder for temporary files ($TMPDIR or /tmp), ending in "/".
std::string GetTempDir();
// Creates a new, empty, uniquely named file in GetTempDir() whose name
// starts with the first three characters of prefix, and returns its full
// name; "" when none could be made.
std::string MakeTempFileName(const std::string& prefix);
// Whether a file can be created and written in the folder: writes a 1024-byte
// scratch file of a fresh unique name there and removes it again, so no
// existing file is touched. An empty folder means the current one.
bool FolderWritable(const std::string& folder);
// Size in bytes of a regular file; -1 when there is none of that name.
std::int64_t FileSize64(const std::string& fileName);

// The line ending of the file's first line: 1 line feeds only, 2 carriage
// returns only, 0 carriage return with line feed or undecided (no line end,
// or the first one is the last byte); -1 when the file does not exist.
// Throws std::system_error on a read error.
int DetectLineEnding(const std::string& fileName);
// Style 1 turns every line feed into carriage return + line feed, style 2
// every carriage return. The file is copied to fileName + "modx", which then
// replaces it; when it cannot replace it the copy stays beside it. Other
// styles do nothing. Throws std::system_error on read and write errors.
void ConvertLineEndings(const std::string& fileName, int style);

} // namespace platform
