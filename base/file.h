// base/file.h: writing a whole file so that a reader never sees it half-written.
#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to PATH.tmp beside the target and renames it over PATH, so that a failed or
// interrupted write leaves the old file (or none) and never a partial one that a later step
// would take for a finished one. False when the file cannot be written whole or renamed; the
// temporary file is removed then.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);
