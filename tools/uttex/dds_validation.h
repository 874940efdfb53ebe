// What is inconsistent in a DDS file's header: sizes, flags, the level count and the pitch.
// Read from the file's first bytes as the DDS file format defines them; the library's readers
// are lenient about the same points, so these are notes, never errors.
#pragma once

#include <string>
#include <vector>

namespace uttex {

// True when the file starts as a DDS file; `issues` receives one sentence per inconsistency.
bool ValidateDdsHeader(const std::string& path, std::vector<std::string>* issues);

}  // namespace uttex
