// Fixtures for the fault tests: a job run on real files in a temporary
// folder (the current directory during the test, so that the status line
// shows short names), the job state before and after a run, a small file
// system that can be filled, file permissions that bind root too, and hooks
// that act in mid-run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "driver.h"
#include "files.h"
#include "page_model.h"

namespace duopager::faults {

using ::duopager::testing::read_file;
using ::duopager::testing::write_file;

// Every setting of the job and the source name: what the form shows.
struct Settings {
    std::string filename;
    model::Settings values;
    bool operator==(const Settings&) const;
};

// Called with the page number each time the run shows its page counter, that
// is before each page is composed; empty outside a test that sets it.
extern std::function<void(std::int64_t)> on_page;

// Called each time the run looks at the keyboard (console::poll_key), with
// the number of earlier looks in the test, before the next key is taken; a
// test pushes the keys it wants seen there.  Empty outside a test that sets it.
extern std::function<void(int)> on_poll;

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the job on the source `name` in the folder with `settings`.
    JobResult run(const std::string& name = "SRC.TXT", const model::Settings& settings = {});
    // The settings of the last run, as the form would show them after it.
    Settings current_settings() const;

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    std::string status_line() const;  // row 25 from column 2, trailing blanks cut

    // A run that failed must leave: the result kJobFailed, `message` in the
    // status line, one beep, the settings as they were, the source unchanged.
    void expect_told_and_kept(JobResult result, const std::string& message, const Settings& before,
                              const std::string& source_name, const std::string& source);

    // Mounts a tmpfs with `options` (e.g. "size=64k") on the folder `name`
    // in a mount namespace of the test's own and makes it the current
    // directory; false when the system does not allow it.
    bool mount_small_fs(const std::string& name, const std::string& options);

    std::filesystem::path dir_;
    std::filesystem::path mounted_;
    duopager::Settings job_;  // the settings of the last run
    Lanes lanes_;
    RunRecord record_{};
};

// Takes away, while it lives, the capabilities that let root read and write
// files whatever their permission bits; false from active() when that was
// not possible and permission bits do not bind this process.
class PermissionsBind {
public:
    PermissionsBind();
    ~PermissionsBind();
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool dropped_ = false;
    unsigned saved_[2] = {0, 0};
};

}  // namespace duopager::faults
