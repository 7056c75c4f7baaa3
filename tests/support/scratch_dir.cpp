/*
 * Names a folder after the process id, creates it when Dir is first called, and registers a
 * listener during static initialisation that deletes it after a passing run.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

namespace testscratch {
namespace {

std::filesystem::path DirPath() {
    return std::filesystem::path(PITAPITA_BINARY_DIR) / "test-files" / std::to_string(getpid());
}

class RemoveWhenAllPassed : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& unitTest) override {
        if (!unitTest.Passed()) return;
        // With an error code, remove_all reports filesystem errors there instead of throwing out
        // of the listener; a folder never created is no error.
        std::error_code ignored;
        std::filesystem::remove_all(DirPath(), ignored);
    }
};

// The listener list owns the listener.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveWhenAllPassed);
    return true;
}();

}  // namespace

const std::filesystem::path& Dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::create_directories(DirPath());
        return DirPath();
    }();
    return dir;
}

std::string Path(const std::string& name) { return (Dir() / name).string(); }

}  // namespace testscratch
