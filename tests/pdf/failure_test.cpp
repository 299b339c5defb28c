// Renders that can't be done: the outcome and its message say why, no PDF
// and no temporary file is left (a PDF of an earlier run is removed too),
// and the page file is never touched.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "files.h"
#include "pdf/pdf.h"
#include "readback.h"

namespace duopager::pdf::testing {
namespace {

using duopager::testing::read_file;
using duopager::testing::write_file;

// Pages enough for a PDF of some hundred kilobytes.
std::string many_pages() {
    std::string bytes;
    for (int page = 1; page <= 300; ++page) {
        for (int line = 1; line <= 40; ++line)
            bytes += "page " + std::to_string(page) + " line " + std::to_string(line) +
                     " with some words on it to fill the row\r\n";
        bytes += "\f";
    }
    return bytes;
}

using FailureTest = PdfTest;

TEST_F(FailureTest, FolderThatDoesNotExist) {
    write_file(path("R.odd"), "a line\r\n\f");
    Report report;
    const std::string pdf = path("none/R.odd.pdf");
    EXPECT_EQ(render(path("R.odd"), pdf, a4(), report), Result::kCantWrite);
    EXPECT_EQ(report.error, ENOENT);
    EXPECT_EQ(message(Result::kCantWrite, path("R.odd"), pdf, report),
              "Can't write " + pdf + ": No such file or directory");
    EXPECT_EQ(files(), (std::vector<std::string>{"R.odd"}));
    EXPECT_EQ(read_file(path("R.odd")), "a line\r\n\f");
}

// A disk that fills up in mid-PDF: a small tmpfs, or a limit on the size of
// a file.
struct FullDisk {
    const char* name;
    int error;
    const char* reason;
};
void PrintTo(const FullDisk& c, std::ostream* os) {
    *os << c.name;
}

class FullDiskTest : public PdfTest, public ::testing::WithParamInterface<FullDisk> {
  protected:
    // Makes the folder `out` fill up after 64 KiB; false when the system does not allow it.
    bool fill_up(const std::filesystem::path& out) {
        std::filesystem::create_directory(out);
        if (GetParam().error == EFBIG) {
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &limit_);
            rlimit small = limit_;
            small.rlim_cur = 64 * 1024;
            return limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
        static const bool own_namespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!own_namespace ||
            ::mount("tmpfs", out.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return false;
        mounted_ = out;
        return true;
    }
    void TearDown() override {
        if (limited_) ::setrlimit(RLIMIT_FSIZE, &limit_);
        if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
        PdfTest::TearDown();
    }

    rlimit limit_{};
    bool limited_ = false;
    std::filesystem::path mounted_;
};

TEST_P(FullDiskTest, LeavesNoPdf) {
    const std::string bytes = many_pages();
    write_file(path("R.odd"), bytes);
    if (!fill_up(path("out"))) GTEST_SKIP() << "the system does not allow " << GetParam().name;
    Report report;
    const std::string pdf = path("out/R.odd.pdf");
    EXPECT_EQ(render(path("R.odd"), pdf, a4(), report), Result::kCantWrite);
    EXPECT_EQ(report.error, GetParam().error);
    EXPECT_EQ(message(Result::kCantWrite, "R.odd", pdf, report),
              "Can't write " + pdf + ": " + GetParam().reason);
    EXPECT_TRUE(std::filesystem::is_empty(path("out")));
    EXPECT_TRUE(read_file(path("R.odd")) == bytes);
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest,
                         ::testing::Values(FullDisk{"SmallTmpfs", ENOSPC,
                                                    "No space left on device"},
                                           FullDisk{"FileSizeLimit", EFBIG, "File too large"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each outcome but written leaves no PDF, even where an earlier run left one.
struct Outcome {
    const char* name;
    Result result;
    const char* message;  // with {page} for the page file's path, {pdf} for the PDF's
};
void PrintTo(const Outcome& c, std::ostream* os) {
    *os << c.name;
}

class OutcomeTest : public PdfTest, public ::testing::WithParamInterface<Outcome> {};

bool stop_now(void*) {
    return true;
}

TEST_P(OutcomeTest, RemovesAnEarlierPdf) {
    const Outcome& c = GetParam();
    const std::string name = c.name;
    Geometry geometry = a4();
    if (name == "PageFileIsAFolder")
        std::filesystem::create_directory(path("R.odd"));
    else if (name != "NoPageFile")
        write_file(path("R.odd"), name == "EmptyPageFile" ? "" : "a line\r\n\f");
    if (name == "NoPrintableArea") geometry.left = geometry.right = 300;
    write_file(path("R.odd.pdf"), "a PDF of an earlier run");

    Report report;
    EXPECT_EQ(render(path("R.odd"), path("R.odd.pdf"), geometry, report,
                     name == "Stopped" ? StopHook{stop_now, nullptr} : StopHook{}),
              c.result);
    std::string expected = c.message;
    for (const auto& [word, text] : {std::pair{std::string("{page}"), path("R.odd").string()},
                                     std::pair{std::string("{pdf}"), path("R.odd.pdf").string()}})
        if (const std::size_t at = expected.find(word); at != std::string::npos)
            expected.replace(at, word.size(), text);
    EXPECT_EQ(message(c.result, path("R.odd"), path("R.odd.pdf"), report), expected);
    EXPECT_FALSE(std::filesystem::exists(path("R.odd.pdf")));
    EXPECT_LE(files().size(), 1u);  // the page file, if any; no temporary file
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OutcomeTest,
    ::testing::Values(
        Outcome{"NoPageFile", Result::kCantRead, "Can't read {page}: No such file or directory"},
        Outcome{"PageFileIsAFolder", Result::kCantRead, "Can't read {page}: Is a directory"},
        Outcome{"EmptyPageFile", Result::kEmpty, "{page} has no pages: {pdf} is not written"},
        Outcome{"NoPrintableArea", Result::kCantWrite,
                "Can't write {pdf}: the paper has no printable area"},
        Outcome{"Stopped", Result::kStopped, "Stopped at page 1: {pdf} is not written"}),
    [](const auto& info) { return std::string(info.param.name); });

// A PDF name that is the page file itself, under its own name or another
// link, is refused and the page file is kept.
TEST_F(FailureTest, PdfNameOfThePageFile) {
    write_file(path("R.odd"), "a line\r\n\f");
    ASSERT_EQ(::link(path("R.odd").c_str(), path("link").c_str()), 0);
    for (const std::string& pdf : {path("R.odd").string(), path("link").string()}) {
        Report report;
        EXPECT_EQ(render(path("R.odd"), pdf, a4(), report), Result::kCantWrite) << pdf;
        EXPECT_EQ(message(Result::kCantWrite, "R.odd", pdf, report),
                  "Can't write " + pdf + ": it is the page file");
        EXPECT_EQ(read_file(path("R.odd")), "a line\r\n\f");
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"R.odd", "link"}));
}

}  // namespace
}  // namespace duopager::pdf::testing
