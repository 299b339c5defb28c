#include "driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "cli/cli.h"
#include "console/console.h"
#include "fast/lines.h"
#include "form/form.h"
#include "homedir.h"
#include "io/open.h"
#include "pages/composer.h"
#include "status.h"

namespace duopager {
namespace {

// How often a run looks at the keyboard, and brings the counter on the
// screen up to date, from inside a page.
constexpr long kLookMs = 20;
constexpr long kShowMs = 100;
// Keys taken at one look: a paste or a held key never holds the run up.
constexpr int kKeysPerLook = 256;

// Why a run stopped before the end of its source.
enum class Stop { kNone, kKey, kError };

// One run: its files, the page being composed and why it stopped.
struct Run {
    const Settings& settings;
    const Lanes& lanes;
    char source_name[kNameSize];             // the name as typed, with "~" expanded
    const char* source_label = source_name;  // the source in messages
    char output_name[kNameSize];             // the settings' output, with "~" expanded
    char odd_name[kPageNameSize];
    char even_name[kPageNameSize];
    io::SourceFile source;
    io::PageFiles files;
    std::int64_t page = 0;  // the page being composed
    Stop stop = Stop::kNone;
    long last_look = 0;  // ms, coarse monotonic clock
    long last_show = 0;

    Run(const Settings& s, const Lanes& l) : settings(s), lanes(l) {
        source_name[0] = output_name[0] = odd_name[0] = even_name[0] = '\0';
        last_look = last_show = base::coarse_ms() - kLookMs - kShowMs;
    }
};

// A status-line message built from parts, cut to fit the line: `what` and
// `name`, then the reason, the system's for `error` or `why`.
void report(const char* what, const char* name, int error = 0, const char* why = nullptr) {
    char text[kPageNameSize + 160];  // show_msg cuts it to the line
    if (error != 0) why = std::strerror(error);
    if (why != nullptr)
        std::snprintf(text, sizeof text, "%s%s: %s", what, name, why);
    else
        std::snprintf(text, sizeof text, "%s%s", what, name);
    complain(text);
}

// Takes the keys typed since the last look; true if Esc is among them.  Any
// other key is of no use during a run and is dropped (Ctrl+C becomes a quit
// request in the console itself).
bool stop_key_typed() {
    for (int k = 0; k < kKeysPerLook; ++k) {
        const int key = console::poll_key();
        if (key == console::kNoKey) return false;
        if (key == console::kKeyEsc) return true;
    }
    return false;
}

// The stop hook of the run's streams, also asked at every page: true once
// the run must stop, for a quit request, a read or write error (the first
// one stops everything at once) or Esc.  Between two looks at the keyboard
// it costs a clock read, so it can be asked for every block.  It takes keys
// and draws, so only the run's own thread may ask it.
bool must_stop(void* context) {
    Run& run = *static_cast<Run*>(context);
    if (console::quit_requested()) return true;
    if (run.stop != Stop::kNone) return true;
    if (run.source.error() != 0 || run.files.even.error() != 0 || run.files.odd.error() != 0) {
        run.stop = Stop::kError;
        return true;
    }
    const long now = base::coarse_ms();
    if (now - run.last_look >= kLookMs) {
        run.last_look = now;
        if (stop_key_typed()) {
            run.stop = Stop::kKey;
            return true;
        }
        if (console::quit_requested()) return true;
    }
    // One page can take long (one endless line): the counter must still show.
    if (now - run.last_show >= kShowMs) {
        run.last_show = now;
        refresh_counter();
        console::flush();
    }
    return false;
}

// The file name without its folders.
const char* base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Says that Esc stopped the run and which files are incomplete: both, since
// neither holds all its pages.  Names that make the text longer than the
// status line lose their folders, or give way to "both page files".
void report_stop(const Run& run) {
    constexpr std::size_t kLine = console::kColumns - 2;
    char text[2 * kPageNameSize + 64];
    const int n =
        std::snprintf(text, sizeof text, "Stopped at page %" PRId64 ": %s and %s are incomplete",
                      run.page, run.odd_name, run.even_name);
    if (n > static_cast<int>(kLine))
        std::snprintf(text, sizeof text, "Stopped at page %" PRId64 ": %s and %s are incomplete",
                      run.page, base_name(run.odd_name), base_name(run.even_name));
    if (std::strlen(text) > kLine)
        std::snprintf(text, sizeof text,
                      "Stopped at page %" PRId64 ": both page files are incomplete", run.page);
    complain(text);
}

// The first read or write error of a run, for the status line.
struct Failure {
    const char* what = nullptr;
    const char* name = nullptr;
    int error = 0;

    void note(int e, const char* w, const char* n) {
        if (e == 0 || error != 0) return;
        what = w;
        name = n;
        error = e;
    }
};

// Closes the three files and says how the run ended, with the status line
// telling why when it did not end well.  `completed`: the page loop reached
// the end of the source.
JobResult close_files(Run& run, bool completed) {
    // An error of the run comes before any that writing out the rest finds.
    Failure failure;
    failure.note(run.source.error(), "Can't read ", run.source_label);
    run.source.close();
    // The page files are written while the run goes on, by the writer's
    // thread: of two that failed, the one that failed first, so an error of
    // the run still comes before any that writing out the rest finds.
    io::PageFile& odd = run.files.odd;
    io::PageFile& even = run.files.even;
    const int even_error = even.close();
    const int odd_error = odd.close();
    if (odd_error != 0 && (even_error == 0 || odd.failed_at() < even.failed_at()))
        failure.note(odd_error, "Can't write ", run.odd_name);
    failure.note(even_error, "Can't write ", run.even_name);
    failure.note(odd_error, "Can't write ", run.odd_name);
    if (console::quit_requested()) return JobResult::kQuit;
    if (run.stop == Stop::kKey) {
        report_stop(run);
        return JobResult::kStopped;
    }
    if (failure.error != 0) {
        report(failure.what, failure.name, failure.error);
        return JobResult::kFailed;
    }
    return completed ? JobResult::kDone : JobResult::kFailed;
}

// What a page file that cannot be made where it is asked for says besides
// the system's reason.
constexpr char kElsewhere[] = " (--output=NAME writes them elsewhere)";

// Whether the folder of the page file `name` refuses new files to this
// process (a read-only file in a folder it may write is its own matter).
bool folder_refuses(const char* name, int error) {
    if (error != EACCES && error != EPERM && error != EROFS) return false;
    const char* slash = std::strrchr(name, '/');
    const std::string folder = slash == nullptr ? "."
                               : slash == name  ? "/"
                                                : std::string(name, slash);
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0;
}

// Tells why an open was refused, with a beep.  `label`: the name to show
// for o.name; `page_file`: o.name is a page file.
void report_refusal(const io::Opened& o, const char* label, bool page_file) {
    switch (o.refusal) {
        case io::Refusal::kNone:
            return;
        case io::Refusal::kCantOpen:
            if (page_file && folder_refuses(o.name, o.error)) {
                const std::string why = std::string(std::strerror(o.error)) + kElsewhere;
                report("Can't open ", label, 0, why.c_str());
                return;
            }
            report("Can't open ", label, o.error);
            return;
        case io::Refusal::kIsSource:
            report("Won't overwrite the source file ", label);
            return;
        case io::Refusal::kOneFile:
            report("The page files are one file: ", label);
            return;
        case io::Refusal::kInUse:
            report("Can't open ", label, 0, "in use by another run of duopager");
            return;
        case io::Refusal::kNoMemory:
            complain("Not enough memory for the run's buffers");
            return;
    }
}

// Opens the three files; false, with the status line telling why, when any
// of them cannot be used (then no file is changed).
bool open_files(Run& run) {
    if (!expand_home(run.settings.filename, run.source_name, sizeof run.source_name)) {
        report("Can't open ", run.settings.filename, ENAMETOOLONG);
        return false;
    }
    if (!expand_home(run.settings.output, run.output_name, sizeof run.output_name)) {
        report("Can't open ", run.settings.output, ENAMETOOLONG);
        return false;
    }
    const bool standard = io::is_standard_input(run.source_name);
    if (standard) run.source_label = "standard input";
    // Standard input has no name to give the page files: that is refused
    // before anything is opened.
    const Naming naming = page_file_names(run.source_name, run.output_name, run.odd_name,
                                          run.even_name, sizeof run.odd_name);
    if (naming == Naming::kNoName) {
        complain((run.output_name[0] == '\0' ? cli::needs_output()
                                             : cli::no_name_in_folder(run.settings.output))
                     .c_str());
        return false;
    }
    struct stat source_id {};
    io::Opened opened = io::open_source(run.source_name, run.source, source_id);
    if (opened.refusal == io::Refusal::kNone && !run.source.reserve())
        opened = {io::Refusal::kNoMemory, run.source_name, 0};
    if (opened.refusal == io::Refusal::kNone && naming == Naming::kTooLong)
        opened = {io::Refusal::kCantOpen, run.output_name[0] ? run.output_name : run.source_name,
                  ENAMETOOLONG};
    const bool source_refused = opened.refusal != io::Refusal::kNone;
    if (!source_refused)
        opened =
            io::open_pages(run.odd_name, run.even_name, source_id, run.files, !run.lanes.plain);
    if (opened.refusal != io::Refusal::kNone) {
        const bool about_source = opened.name == run.source_name;
        report_refusal(opened, about_source ? run.source_label : opened.name,
                       !source_refused && !about_source);
        run.source.close();
        return false;
    }
    const base::StopHook hook{must_stop, &run};
    run.files.even.stop_when(hook);
    run.files.odd.stop_when(hook);
    run.source.text().stop_when(hook);
    // Nothing is read before both page files are ready.
    run.source.start(run.lanes.plain ? 0 : run.lanes.readers);
    return true;
}

// Notes a Ctrl+Z that ended the input while bytes came after it: before its
// size, where the source has one, or where bytes after it were read.  A
// Ctrl+Z that is the last byte (as DOS text often ends) loses nothing.
void note_lost_input(Run& run, RunRecord& record) {
    const io::TextStream& text = run.source.text();
    const std::int64_t at = text.ctrl_z_at();
    if (at < 0) return;
    const std::int64_t size = run.source.size();
    if (size > at + 1)
        note_ctrl_z(record, at + 1, size);
    else if (size <= at && text.read_past_ctrl_z())
        note_ctrl_z(record, at + 1, -1);
}

// The status line's answer to "-" typed as the source in the form.
constexpr char kStandardInputInForm[] =
    "Can't open -: standard input is the keyboard here (read it with --batch)";

// The page loop; false when it stopped before the end of the source.
bool run_pages(Run& run, pages::Widest& widest) {
    fast::FastLane lane(run.source.text());
    pages::Composing composing{
        run.settings, run.source.text(), run.files, run.lanes.plain ? nullptr : &lane, {}};
    run.page = run.settings.page - 1;
    begin_counter();
    int more = 1;
    while (more) {
        ++run.page;
        show_counter(run.page);
        if (must_stop(&run)) break;
        more = pages::copy_page(composing, run.page);
    }
    widest = composing.widest;
    if (more || must_stop(&run)) return false;  // the end of the input may have been a stop
    console::flush();
    return true;
}

}  // namespace

Lanes lanes_from_environment() {
    const char* v = std::getenv("DUOPAGER_LANES");
    Lanes lanes;
    lanes.plain = v != nullptr && std::strcmp(v, "plain") == 0;
    return lanes;
}

bool page_file_name(const char* source, const char* ext, char* out, std::size_t size) {
    const char* slash = std::strrchr(source, '/');
    const char* base = slash ? slash + 1 : source;
    const char* dot = std::strchr(base, '.');
    const int stem = dot ? static_cast<int>(dot - source) : static_cast<int>(std::strlen(source));
    const int n = std::snprintf(out, size, "%.*s.%s", stem, source, ext);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

Naming page_file_names(const char* source, const char* output, char* odd, char* even,
                       std::size_t size) {
    const bool standard = io::is_standard_input(source);
    const bool folder = output[0] != '\0' && io::names_folder(output);
    if (standard && (output[0] == '\0' || folder)) return Naming::kNoName;
    bool fits = true;
    if (output[0] == '\0') {
        fits =
            page_file_name(source, "odd", odd, size) && page_file_name(source, "evn", even, size);
    } else if (folder) {
        // The folder, a "/" unless it ends in one, and the source's own
        // page file name without its folders.
        const std::size_t length = std::strlen(output);
        const std::string in =
            std::string(output) + (output[length - 1] == '/' ? "" : "/") + base_name(source);
        fits = page_file_name(in.c_str(), "odd", odd, size) &&
               page_file_name(in.c_str(), "evn", even, size);
    } else {
        const int n = std::snprintf(odd, size, "%s.odd", output);
        const int m = std::snprintf(even, size, "%s.evn", output);
        fits = n >= 0 && m >= 0 && static_cast<std::size_t>(n) < size &&
               static_cast<std::size_t>(m) < size;
    }
    return fits ? Naming::kNamed : Naming::kTooLong;
}

JobResult run_job(const Settings& settings, const Lanes& lanes, RunRecord& record) {
    begin_record(record, "", "");
    if (console::quit_requested()) return JobResult::kQuit;
    Run run(settings, lanes);
    if (!open_files(run)) return console::quit_requested() ? JobResult::kQuit : JobResult::kFailed;
    begin_record(record, run.odd_name, run.even_name);
    pages::Widest widest;
    const bool completed = run_pages(run, widest);
    end_counter();
    note_lost_input(run, record);
    const JobResult result = close_files(run, completed);
    note_pages(record, run.files.counts(), widest.columns, run.page);
    note_numbers(record, settings);
    record.done = result == JobResult::kDone;
    return result;
}

int duopager_main(Settings& settings, const Lanes& lanes, RunRecord& record) {
    init(settings);
    for (;;) {
        if (get_info(settings) == FormResult::kQuit) break;
        if (io::is_standard_input(settings.filename)) {
            complain(kStandardInputInForm);
            continue;
        }
        const JobResult result = run_job(settings, lanes, record);
        if (result == JobResult::kQuit) console::quit_now();
        if (result == JobResult::kDone) break;
        // Failed or stopped: the form again, as the user left it.
    }
    console::textattr(console::kAttrNormal);
    console::_setcursortype(console::kNormalCursor);
    console::clrscr();
    console::flush();
    return 0;
}

}  // namespace duopager
