// Moving between the fields, accepting and leaving the form, and the form
// coming back after a source that cannot be opened.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver.h"
#include "form/layout.h"
#include "form_fixture.h"

namespace duopager::testing {
namespace {

namespace mem = console::memory;
using namespace console;

// Checks the moves between fields and the meaning of keys as plain tables, then plays whole
// sessions: keys are queued, get_info() edits the settings until it is accepted or left, and
// run_job() or duopager_main() turns them into files. The active field is state shared by these
// calls, so a session can start at any field and a failed job comes back to the one left. Sessions
// run inside a temporary folder because sources and results are named without a path.
TEST(Navigation, EveryMoveFromEveryField) {
    const struct {
        Action action;
        // Indexed by the field the move starts from. Next and previous go one field and wrap
        // round; down and up go two, which keeps to one column until the end: down from 10 gives
        // 12, but from 11 it gives 1 and from 12 it gives 0.
        int to[kFieldCount];
        // clang-format off
    } cases[] = {
        {Action::kNext, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}},
        {Action::kPrevious, {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {Action::kDown, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0}},
        {Action::kUp, {12, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {Action::kRefuse, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    // clang-format on
    for (const auto& c : cases)
        for (int from = 0; from < kFieldCount; ++from)
            EXPECT_EQ(move_field(from, c.action), c.to[from])
                << "from " << from << " action " << static_cast<int>(c.action);
}

TEST(Navigation, KeysAndWhatTheyDo) {
    const struct {
        // Enter moves on just like Tab. A key without a meaning here, even a bare code such as
        // 0x1C00, has to come out as kRefuse.
        int key;
        Action action;
        // clang-format off
    } cases[] = {
        {kKeyTab, Action::kNext},    {kKeyEnter, Action::kNext}, {kKeyShiftTab, Action::kPrevious},
        {kKeyDown, Action::kDown},   {kKeyUp, Action::kUp},      {kKeyCtrlEnter, Action::kAccept},
        {kKeyEsc, Action::kQuit},    {kKeyF1, Action::kRefuse},  {kKeyPgUp, Action::kRefuse},
        {kKeyHome, Action::kRefuse}, {kKeyOther, Action::kRefuse}, {0x1C00, Action::kRefuse},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(action_of(c.key), c.action) << std::hex << c.key;
}

class FormFlowTest : public FormTest {
  protected:
    // The base SetUp() has to be called by hand, as this override replaces it; it gives default
    // settings, a fresh console and field 0.
    void SetUp() override {
        FormTest::SetUp();
        // A writable array, because mkdtemp() puts the real name over the X characters.
        char tmpl[] = "/tmp/duopager-form-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(::chdir(tmpl), 0);
    }
    void TearDown() override {
        // Leaves the folder before it is deleted, so that the next test doesn't start in a
        // directory that is gone.
        [[maybe_unused]] const int back = ::chdir("/");
        std::error_code ignored;
        // With an error code given, a file that can't be removed is not thrown as an exception out
        // of the teardown.
        std::filesystem::remove_all(dir_, ignored);
    }
    void write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a job opens it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // A file that doesn't exist reads as an empty string, so a missing result shows up as a
    // mismatch.
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

    std::filesystem::path dir_;
};

// The keys that end each edit move the active field; the last key is Esc.
TEST_F(FormFlowTest, KeysMoveTheActiveField) {
    const struct {
        int start;
        std::vector<Key> keys;
        int field;
        int bells;
        // clang-format off
    } cases[] = {
        {0, {kKeyTab, kKeyTab, kKeyEnter}, 3, 0},
        {0, {kKeyShiftTab}, 12, 0},
        {12, {kKeyTab}, 0, 0},
        {0, {kKeyUp}, 12, 0},
        {1, {kKeyUp}, 11, 0},
        {10, {kKeyDown, kKeyDown}, 0, 0},
        {9, {kKeyDown, kKeyDown}, 1, 0},
        {6, {kKeyF1, kKeyPgUp, kKeyHome}, 6, 3},
        {2, {kKeyDelete, kKeyDelete, kKeyTab, "5", kKeyDown}, 4, 1},  // invalid first: no move
    };
    // clang-format on
    for (const auto& c : cases) {
        // The last case changes the page length, so each case starts again from the defaults.
        settings = Settings{};
        mem::reset();
        // Not a member of the fixture but the form's own state; init() leaves it alone and
        // get_info() starts from it.
        field = c.start;
        init(settings);
        // In the last row two Deletes empty "66", so Tab is refused with a bell; "5" makes it
        // valid and Down goes from 2 to 4. F1, PgUp and Home end the edit but are refused by the
        // form, with one bell each.
        press(c.keys);
        mem::push_keys({kKeyEsc});
        EXPECT_EQ(get_info(settings), FormResult::kQuit) << "from " << c.start;
        EXPECT_EQ(field, c.field) << "from " << c.start;
        EXPECT_EQ(mem::bells(), c.bells) << "from " << c.start;
        EXPECT_FALSE(mem::keys_ran_out());
        // Also holds for the row with a complaint: the help text is back once that edit has ended.
        EXPECT_EQ(status_line(), status_of(msg));
    }
}

// Every setting typed in through the form lands in the job state, each as
// its edit ends, and Ctrl+Enter accepts the form from any field.
TEST_F(FormFlowTest, FilledFormIsAcceptedWithCtrlEnter) {
    // The keys visit the fields in order and give each setting a value other than its default.
    // Typing overwrites without clearing, which does for "60" over "66".
    init(settings);
    // clang-format off
    press({"REPORT.TXT", kKeyTab, "y", kKeyTab, "60", kKeyDelete, kKeyTab, "5", kKeyTab,
           "8", kKeyTab, "-2", kKeyTab, "12", kKeyTab, "70", kKeyTab, "1", kKeyTab,
           "10", kKeyTab, "2", kKeyTab, "n", kKeyTab, "-1", kKeyUp, kKeyCtrlEnter});
    // clang-format on
    EXPECT_EQ(get_info(settings), FormResult::kAccepted);
    EXPECT_STREQ(settings.filename, "REPORT.TXT");
    EXPECT_STREQ(settings.ignore_ff, "Y");
    EXPECT_EQ(settings.page_length, 60);
    EXPECT_EQ(settings.odd_indent, 5);
    EXPECT_EQ(settings.tab_val, 8);
    EXPECT_EQ(settings.even_indent, -2);
    EXPECT_EQ(settings.page, 12);
    EXPECT_EQ(settings.odd_col, 70);
    EXPECT_EQ(settings.page_no_line, 1);
    EXPECT_EQ(settings.even_col, 10);
    EXPECT_EQ(settings.header_lines, 2);
    EXPECT_STREQ(settings.output_ff, "N");
    EXPECT_EQ(settings.footer_lines, -1);
    // Up from the last field, 12, goes two back to 10, where Ctrl+Enter accepts.
    EXPECT_EQ(field, 10);
    EXPECT_EQ(mem::bells(), 0);
    EXPECT_EQ(mem::keys_left(), 0);
    EXPECT_FALSE(mem::keys_ran_out());
    EXPECT_EQ(shown(22, 5, 12), "REPORT.TXT  ");
    EXPECT_EQ(shown(24, 12, 4), "12  ");
    EXPECT_EQ(mem::cursor_shape(), kNoCursor);
}

TEST_F(FormFlowTest, CtrlEnterWaitsForAValidNumber) {
    field = 2;
    init(settings);
    // Delete turns "66" into "6" and "0" overwrites that; 0 is not positive, so the first
    // Ctrl+Enter only rings the bell. "7" then replaces the 0 and the second one accepts.
    press({kKeyDelete, "0", kKeyCtrlEnter, "7", kKeyCtrlEnter});
    EXPECT_EQ(get_info(settings), FormResult::kAccepted);
    EXPECT_EQ(settings.page_length, 7);
    EXPECT_EQ(mem::bells(), 1);
}

TEST_F(FormFlowTest, EscLeavesAtOnceWithACleanScreenAndNoFiles) {
    // The source exists, so the missing output files show that no job ran, not that one failed.
    write("SRC.TXT", "a\n");
    field = 2;
    // The file name is typed into the page length field, since neither Ctrl+Enter nor Tab could
    // leave it.
    press({"x", kKeyCtrlEnter, kKeyTab, "SRC.TXT", kKeyEsc});  // page length "x6" is never valid
    EXPECT_EQ(duopager_main(settings, lanes, record), 0);
    EXPECT_EQ(mem::keys_left(), 0);
    EXPECT_FALSE(mem::keys_ran_out());
    EXPECT_FALSE(exists("SRC.odd"));
    EXPECT_FALSE(exists("SRC.evn"));
    EXPECT_EQ(mem::current_attr(), 0x07);
    EXPECT_EQ(mem::cursor_shape(), kNormalCursor);
    for (int y = 1; y <= kRows; ++y)
        EXPECT_EQ(mem::row(y), std::string(kColumns, ' ')) << "row " << y;
    // The row check sees only characters; this cell had the status line's colour, which must be
    // gone too.
    EXPECT_EQ(mem::cell(2, 25).attr, 0x07);
}

// A source that cannot be opened brings the form back with every setting
// and the active field as left and the failure in the status line, which
// the help text replaces when the first edit ends; the corrected name runs.
TEST_F(FormFlowTest, FailedOpenKeepsTheSettingsAndTheActiveField) {
    write("SRC.TXT", "a\nb\n");
    init(settings);
    press({"NOFILE", kKeyTab, kKeyTab, kKeyDelete, "1", kKeyCtrlEnter});
    ASSERT_EQ(get_info(settings), FormResult::kAccepted);
    // No init() follows, so the form checked below is what run_job() itself left on the screen.
    ASSERT_EQ(run_job(settings, lanes, record), JobResult::kFailed);
    EXPECT_EQ(status_line(), status_of("Can't open NOFILE: No such file or directory"));
    EXPECT_EQ(mem::bells(), 1);
    EXPECT_EQ(field, 2);
    EXPECT_EQ(settings.page_length, 1);
    EXPECT_EQ(shown(22, 5, 12), "NOFILE      ");
    EXPECT_EQ(shown(22, 7, 3), "1  ");

    // Two steps back lead from field 2 to the file name, where the seven characters of "SRC.TXT"
    // cover all six of "NOFILE" without a Delete.
    press({kKeyShiftTab, kKeyShiftTab, "SRC.TXT", kKeyCtrlEnter});
    ASSERT_EQ(get_info(settings), FormResult::kAccepted);
    EXPECT_EQ(status_line(), status_of(msg));
    EXPECT_STREQ(settings.filename, "SRC.TXT");
    ASSERT_EQ(run_job(settings, lanes, record), JobResult::kDone);
    // With a page length of 1 each source line is a page of its own: "a" is page 1 and goes to the
    // odd file, "b" is page 2 and goes to the even one.
    EXPECT_EQ(read("SRC.odd"), "a\r\n");
    EXPECT_EQ(read("SRC.evn"), "b\r\n");
}

// The same through the whole program.
TEST_F(FormFlowTest, ProgramRetriesAfterAFailedOpen) {
    write("SRC.TXT", "a\nb\n");
    // Both rounds are queued up front; the second row is read only once the failed job has brought
    // the form back on field 2.
    press({"NOFILE", kKeyTab, kKeyTab, kKeyDelete, "1", kKeyCtrlEnter,  // fails
           kKeyShiftTab, kKeyShiftTab, "SRC.TXT", kKeyCtrlEnter});
    EXPECT_EQ(duopager_main(settings, lanes, record), 0);
    // The program ends after the job that succeeds, without a further key such as Esc.
    EXPECT_EQ(mem::keys_left(), 0);
    EXPECT_FALSE(mem::keys_ran_out());
    EXPECT_EQ(mem::bells(), 1);
    EXPECT_EQ(read("SRC.odd"), "a\r\n");
    EXPECT_EQ(read("SRC.evn"), "b\r\n");
}

}  // namespace
}  // namespace duopager::testing
