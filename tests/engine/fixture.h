// A temporary folder with a source file, and a job run on it with the
// in-memory console, for the page-production tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/memory.h"
#include "driver.h"
#include "files.h"
#include "pages/settings.h"

namespace duopager::testing {

class JobTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes `source` as the file NAME in the folder, makes it the job's
    // source and runs the job; returns run_job's result.
    JobResult run(const std::string& source, const std::string& name = "SRC.TXT");
    // Runs the job on the source the settings name.
    JobResult run_job() { return duopager::run_job(settings, lanes, record); }

    std::string odd() const { return read_file(dir_ / "SRC.odd"); }
    std::string even() const { return read_file(dir_ / "SRC.evn"); }
    std::string status_line() const { return console::memory::text(2, 25, 78); }
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    void set_source_name(const std::filesystem::path& p);

    Settings settings;  // the job's; a test sets what it needs
    Lanes lanes;
    RunRecord record{};
    std::filesystem::path dir_;
};

}  // namespace duopager::testing
