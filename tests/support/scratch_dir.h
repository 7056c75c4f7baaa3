// Where a test process keeps its scratch files: a folder of its own under
// build/test-files (tests that ctest runs side by side stay apart), removed
// when the process ends with every test passed. A failing run keeps it, so
// the paths its failure messages name can still be looked at.
#pragma once

#include <filesystem>
#include <string>

namespace testscratch {

// Created on first use.
const std::filesystem::path& Dir();

// Dir() / name.
std::string Path(const std::string& name);

}  // namespace testscratch
