// Whole files as strings, for the tests: read back what a run wrote, or
// write a source byte for byte.
#pragma once

#include <filesystem>
#include <string>

namespace duopager::testing {

// The bytes of the file at `path`; empty if it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Makes the file at `path` hold exactly `bytes`.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace duopager::testing
