/*
 * Runs one job per test in a fresh temporary folder and lets a test step into the run through two
 * link-time wrappers. SetUp makes that folder the current directory, run() fills job_ and hands it
 * to run_job, and the checks then read the console memory, job_ and the files. The hooks and the
 * poll count are globals shared with the wrappers, so SetUp and TearDown reset them between tests.
 * The rest arranges conditions for a run: a private tmpfs, and capabilities dropped for a scope.
 */
#include "fault_fixture.h"

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "console/console.h"
#include "console/memory.h"
#include "driver.h"

namespace duopager::faults {

std::function<void(std::int64_t)> on_page;
std::function<void(int)> on_poll;
int polls = 0;  // poll_key calls since the test began

}  // namespace duopager::faults

// The link wraps show_counter, which the run calls for every page, so that
// a test can act between two pages.
extern "C" void __real__ZN8duopager12show_counterEl(std::int64_t page);
extern "C" void __wrap__ZN8duopager12show_counterEl(std::int64_t page) {
    __real__ZN8duopager12show_counterEl(page);
    // The hook acts after the real counter call, so what it does cannot precede the display of
    // that page.
    if (duopager::faults::on_page) duopager::faults::on_page(page);
}

// And console::poll_key, so that a test can have a key typed in mid-page.
extern "C" int __real__ZN7console8poll_keyEv();
extern "C" int __wrap__ZN7console8poll_keyEv() {
    // The hook goes first, so a key it pushes can be taken by this same poll; the first call gets
    // 0.
    if (duopager::faults::on_poll) duopager::faults::on_poll(duopager::faults::polls++);
    return __real__ZN7console8poll_keyEv();
}

namespace duopager::faults {

bool Settings::operator==(const Settings& o) const {
    const model::Settings& a = values;
    const model::Settings& b = o.values;
    return filename == o.filename && a.page_length == b.page_length && a.tab_val == b.tab_val &&
           a.odd_indent == b.odd_indent && a.even_indent == b.even_indent &&
           a.first_page == b.first_page && a.odd_col == b.odd_col &&
           a.page_no_line == b.page_no_line && a.even_col == b.even_col &&
           a.header_lines == b.header_lines && a.footer_lines == b.footer_lines &&
           a.ignore_ff == b.ignore_ff && a.output_ff == b.output_ff;
}

Settings FaultTest::current_settings() const {
    const duopager::Settings& j = job_;
    Settings s;
    s.filename = j.filename;
    // The values are matched by position, so their order must follow the field order of
    // model::Settings.
    s.values = {j.page_length, j.tab_val,      j.odd_indent, j.even_indent,
                j.page,        j.odd_col,      j.page_no_line, j.even_col,
                j.header_lines, j.footer_lines, j.ignore_ff[0] == 'Y', j.output_ff[0] == 'Y'};
    return s;
}

void FaultTest::SetUp() {
    polls = 0;
    job_ = duopager::Settings{};
    console::memory::reset();
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/duopager-faults-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(::chdir(tmpl), 0);
}

void FaultTest::TearDown() {
    on_page = nullptr;
    on_poll = nullptr;
    // Leaving the folder and detaching the mount come before the removal, which would otherwise
    // walk into the mounted file system.
    [[maybe_unused]] const int back = ::chdir("/");
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

JobResult FaultTest::run(const std::string& name, const model::Settings& settings) {
    model::apply(settings, job_);
    std::snprintf(job_.filename, sizeof job_.filename, "%s", name.c_str());
    return run_job(job_, lanes_, record_);
}

std::string FaultTest::status_line() const {
    std::string text = console::memory::text(2, console::kRows, 78);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void FaultTest::expect_told_and_kept(JobResult result, const std::string& message,
                                     const Settings& before, const std::string& source_name,
                                     const std::string& source) {
    EXPECT_EQ(result, JobResult::kFailed);
    EXPECT_EQ(status_line(), message);
    EXPECT_EQ(console::memory::bells(), 1);
    EXPECT_TRUE(current_settings() == before) << "the settings changed";
    EXPECT_TRUE(read_file(dir_ / source_name) == source) << "the source changed";
}

bool FaultTest::mount_small_fs(const std::string& name, const std::string& options) {
    // Being static, this runs once per process, and later calls reuse its result. Making the tree
    // private keeps the mounts below from spreading to the parent namespace.
    static const bool own_namespace =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!own_namespace) return false;
    const std::filesystem::path where = dir_ / name;
    std::filesystem::create_directory(where);
    if (::mount("tmpfs", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return false;
    // Recorded before the chdir, so that TearDown unmounts it even if that fails.
    mounted_ = where;
    return ::chdir(where.c_str()) == 0;
}

namespace {

// Bits 1 and 2, so the mask is 2 | 4 = 6, and both lie in the first of the two 32-bit words.
constexpr unsigned kFileCaps = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH;

bool get_caps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool set_caps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PermissionsBind::PermissionsBind() {
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data)) {
        active_ = ::geteuid() != 0;
        return;
    }
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    if ((data[0].effective & kFileCaps) != 0) {
        // Only the effective set is cut; the permitted set stays, which is what lets the
        // destructor raise the bits again.
        data[0].effective &= ~kFileCaps;
        dropped_ = set_caps(data);
        active_ = dropped_;
    } else {
        active_ = true;  // no capability overrides the permission bits
    }
}

PermissionsBind::~PermissionsBind() {
    if (!dropped_) return;
    // The current sets are read afresh, so that only the effective words are put back.
    __user_cap_data_struct data[2] = {};
    if (!get_caps(data)) return;
    data[0].effective = saved_[0];
    data[1].effective = saved_[1];
    set_caps(data);
}

}  // namespace duopager::faults
