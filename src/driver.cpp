#include "driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "composer.h"
#include "console/console.h"
#include "console/millis.h"
#include "dosfile.h"
#include "form/form.h"
#include "homedir.h"
#include "job.h"
#include "status.h"

namespace duopager {
namespace {

// How often a run looks at the keyboard, and brings the counter on the
// screen up to date, from inside a page.
constexpr long kLookMs = 20;
constexpr long kShowMs = 100;
// Keys taken at one look: a paste or a held key never holds the run up.
constexpr int kKeysPerLook = 256;

SourceFile source_file;
char source_name[kNameSize];  // the name as typed, with "~" expanded
PageFile even_file;
PageFile odd_file;
char even_name[kPageNameSize];
char odd_name[kPageNameSize];
RunRecord record;

// Why a run stopped before the end of its source.
enum class Stop { kNone, kKey, kError };

struct Watch {
    Stop stop = Stop::kNone;
    long last_look = 0;  // ms, coarse monotonic clock
    long last_show = 0;
};
Watch watch;

// A status-line message built from parts, cut to fit the line.
void report(const char* what, const char* name, int error = 0) {
    char text[kPageNameSize + 160];  // show_msg cuts it to the line
    if (error != 0)
        std::snprintf(text, sizeof text, "%s%s: %s", what, name, std::strerror(error));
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

// The stop hook of the run's three streams, also asked at every page: true
// once the run must stop, for a quit request, a read or write error (the
// first one stops everything at once) or Esc.  Between two looks at the
// keyboard it costs a clock read, so it can be asked for every block.  It
// takes keys and draws, so only the run's own thread may ask it.
bool run_must_stop() {
    if (console::quit_requested()) return true;
    if (watch.stop != Stop::kNone) return true;
    if (source_file.error() != 0 || even_file.error() != 0 || odd_file.error() != 0) {
        watch.stop = Stop::kError;
        return true;
    }
    const long now = console::coarse_ms();
    if (now - watch.last_look >= kLookMs) {
        watch.last_look = now;
        if (stop_key_typed()) {
            watch.stop = Stop::kKey;
            return true;
        }
        if (console::quit_requested()) return true;
    }
    // One page can take long (one endless line): the counter must still show.
    if (now - watch.last_show >= kShowMs) {
        watch.last_show = now;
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
void report_stop() {
    constexpr std::size_t kLine = console::kColumns - 2;
    char text[2 * kPageNameSize + 64];
    const int n = std::snprintf(text, sizeof text,
                                "Stopped at page %" PRId64 ": %s and %s are incomplete", page,
                                odd_name, even_name);
    if (n > static_cast<int>(kLine))
        std::snprintf(text, sizeof text, "Stopped at page %" PRId64 ": %s and %s are incomplete",
                      page, base_name(odd_name), base_name(even_name));
    if (std::strlen(text) > kLine)
        std::snprintf(text, sizeof text,
                      "Stopped at page %" PRId64 ": both page files are incomplete", page);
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
int close_files(bool completed) {
    // An error of the run comes before any that writing out the rest finds.
    Failure failure;
    failure.note(source_file.error(), "Can't read ", source_name);
    source_file.close();
    // The page files are written while the run goes on, by the writer's
    // thread: of two that failed, the one that failed first, so an error of
    // the run still comes before any that writing out the rest finds.
    const int even_error = even_file.close();
    const int odd_error = odd_file.close();
    if (odd_error != 0 && (even_error == 0 || odd_file.failed_at() < even_file.failed_at()))
        failure.note(odd_error, "Can't write ", odd_name);
    failure.note(even_error, "Can't write ", even_name);
    failure.note(odd_error, "Can't write ", odd_name);
    in_ptr = nullptr;
    out_ptr = odd_ptr = outptr = nullptr;
    if (console::quit_requested()) return kJobQuit;
    if (watch.stop == Stop::kKey) {
        report_stop();
        return kJobStopped;
    }
    if (failure.error != 0) {
        report(failure.what, failure.name, failure.error);
        return kJobFailed;
    }
    return completed ? kJobDone : kJobFailed;
}

// Closes whatever an open that failed left open.
void close_open_files() {
    source_file.close();
    even_file.close();
    odd_file.close();
    in_ptr = nullptr;
    out_ptr = odd_ptr = outptr = nullptr;
}

// Opens the source for reading; a directory cannot be read as a file.  The
// descriptor stays non-blocking, so that a FIFO or a device that sends
// nothing never holds the run (see dosfile.h).
int open_source() {
    const int fd = ::open(source_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat identity;
    if (::fstat(fd, &identity) != 0 || S_ISDIR(identity.st_mode)) {
        const int error = S_ISDIR(identity.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A page file being opened: nothing is created until both are known to be
// usable, and nothing is emptied until then either.
struct PageOpen {
    const char* name;
    PageFile* file;
    struct stat id;
    bool created;  // made by this open: removed again if the open fails
    bool missing;  // not there yet: to be created
};

// Opens an existing page file for writing, without emptying it.  A FIFO
// that nobody reads cannot be opened rather than waiting for a reader, and
// its descriptor stays non-blocking (see dosfile.h).
int open_existing(PageOpen& p) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const int fd = ::open(p.name, kFlags);
    if (fd < 0) {
        p.missing = errno == ENOENT;
        return p.missing ? 0 : -1;
    }
    p.file->attach(fd);
    return ::fstat(fd, &p.id) == 0 ? 0 : -1;
}

// Creates a page file that is not there yet.  A name that turned out to be
// there after all (a link to a missing file) is opened as it leads.
int create(PageOpen& p) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_CREAT;
    int fd = ::open(p.name, kFlags | O_EXCL, 0666);
    p.created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(p.name, kFlags, 0666);
    if (fd < 0) return -1;
    p.file->attach(fd);
    return ::fstat(fd, &p.id) == 0 ? 0 : -1;
}

// Empties a page file that already held something.
bool empty_out(const PageOpen& p) {
    return !S_ISREG(p.id.st_mode) || p.id.st_size == 0 || ::ftruncate(p.file->fd(), 0) == 0;
}

// Gives up an open: the page files made for it are removed again, so a
// refused run leaves no file behind.
int refuse(PageOpen (&pages)[2]) {
    close_open_files();
    for (const PageOpen& p : pages)
        if (p.created) ::unlink(p.name);
    return -1;
}

int open_files() {
    if (!expand_home(filename, source_name, sizeof source_name)) {
        errno = ENAMETOOLONG;
        file_error(filename);
        return -1;
    }
    const int in = open_source();
    if (in < 0) {
        file_error(source_name);
        return -1;
    }
    struct stat source_id;
    ::fstat(in, &source_id);
    source_file.attach(in);
    in_ptr = &source_file;

    if (!page_file_name(source_name, "evn", even_name, sizeof even_name) ||
        !page_file_name(source_name, "odd", odd_name, sizeof odd_name)) {
        errno = ENAMETOOLONG;
        file_error(source_name);
        return -1;
    }
    PageOpen pages[2] = {{even_name, &even_file, {}, false, false},
                         {odd_name, &odd_file, {}, false, false}};
    for (PageOpen& p : pages) {
        if (open_existing(p) != 0) {
            file_error(p.name);
            return refuse(pages);
        }
        if (!p.missing && same_file(p.id, source_id)) {
            report("Won't overwrite the source file ", p.name);
            return refuse(pages);
        }
    }
    for (PageOpen& p : pages) {
        if (p.missing && create(p) != 0) {
            file_error(p.name);
            return refuse(pages);
        }
    }
    // Two names for one file would write the even pages over the odd ones.
    if (S_ISREG(pages[1].id.st_mode) && same_file(pages[1].id, pages[0].id)) {
        report("The page files are one file: ", odd_name);
        return refuse(pages);
    }
    for (const PageOpen& p : pages) {
        if (!empty_out(p)) {
            report("Can't write ", p.name, errno);
            return refuse(pages);
        }
    }
    for (const PageOpen& p : pages) p.file->stop_when(run_must_stop);
    source_file.stop_when(run_must_stop);
    out_ptr = &even_file;
    odd_ptr = &odd_file;
    return 0;
}

// The page loop; false when it stopped before the end of the source.
bool run_pages() {
    widest_line = 0;
    --page;
    begin_counter();
    int more = 1;
    while (more) {
        ++page;
        const bool odd = odd_page();
        outptr = odd ? odd_ptr : out_ptr;
        show_counter(page);
        if (run_must_stop()) return false;
        const std::uint64_t before = outptr->written();
        more = copy_page();
        // The last call may find the input at its end and write nothing.
        if (outptr->written() != before) note_page(odd ? record.odd : record.even, page);
    }
    // The end of the input may have been a stop: the last page is not the end.
    if (run_must_stop()) return false;
    console::flush();
    return true;
}

}  // namespace

void file_error(const char* name) {
    report("Can't open ", name, errno);
    close_open_files();
}

bool page_file_name(const char* source, const char* ext, char* out, std::size_t size) {
    const char* slash = std::strrchr(source, '/');
    const char* base = slash ? slash + 1 : source;
    const char* dot = std::strchr(base, '.');
    const int stem = dot ? static_cast<int>(dot - source) : static_cast<int>(std::strlen(source));
    const int n = std::snprintf(out, size, "%.*s.%s", stem, source, ext);
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

int run_job() {
    begin_record(record, "", "");
    if (console::quit_requested()) return kJobQuit;
    watch = Watch{};
    watch.last_look = watch.last_show = console::coarse_ms() - kLookMs - kShowMs;
    if (open_files() != 0) return console::quit_requested() ? kJobQuit : kJobFailed;
    begin_record(record, odd_name, even_name);
    const std::int64_t first = page;
    const bool completed = run_pages();
    end_counter();
    const int result = close_files(completed);
    if (result != kJobDone) page = first;
    record.done = result == kJobDone;
    return result;
}

const RunRecord& last_run() { return record; }

int duopager_main() {
    init();
    for (;;) {
        if (get_info() == kFormQuit) break;
        const int result = run_job();
        if (result == kJobQuit) console::quit_now();
        if (result == kJobDone) break;
        // Failed or stopped: the form again, as the user left it.
    }
    console::textattr(console::kAttrNormal);
    console::_setcursortype(console::kNormalCursor);
    console::clrscr();
    console::flush();
    return 0;
}

}  // namespace duopager
