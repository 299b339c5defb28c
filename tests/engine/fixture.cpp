/*
 * Gives each test its own temporary folder, default settings and a reset in-memory console, and
 * deletes the folder afterwards.
 */
#include "fixture.h"

#include <unistd.h>

#include <cstring>

namespace duopager::testing {

void JobTest::SetUp() {
    settings = Settings{};
    console::memory::reset();
    char tmpl[] = "/tmp/duopager-test-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
}

void JobTest::TearDown() {
    // Step out first: a test may have made the folder its working directory.
    [[maybe_unused]] const int back = ::chdir("/");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void JobTest::set_source_name(const std::filesystem::path& p) {
    const std::string s = p.string();
    // Strictly less, so that strcpy's terminating NUL fits too.
    ASSERT_LT(s.size(), sizeof settings.filename);
    std::strcpy(settings.filename, s.c_str());
}

JobResult JobTest::run(const std::string& source, const std::string& name) {
    write_file(dir_ / name, source);
    set_source_name(dir_ / name);
    return run_job();
}

}  // namespace duopager::testing
