// Small file operations of the component pass: target folders and attributes.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class Run;

// Creates the folder of a path (one level) and tells whether it exists;
// the program folder is current again afterwards.
bool PrepareFolder(Run& run, const std::string& path);
// PrepareFolder, and when the folder is still missing every level of it.
void EnsureFolderChain(Run& run, const std::string& folder);
void SetFileAttrIfPresent(Run& run, const std::string& path, uint32_t attributes);

}  // namespace ordovan
