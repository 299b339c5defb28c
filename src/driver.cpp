#include "driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "composer.h"
#include "console/console.h"
#include "dosfile.h"
#include "form/form.h"
#include "homedir.h"
#include "job.h"
#include "status.h"

namespace duopager {
namespace {

SourceFile source_file;
char source_name[kNameSize];  // the name as typed, with "~" expanded
PageFile even_file;
PageFile odd_file;
char even_name[kPageNameSize];
char odd_name[kPageNameSize];
RunRecord record;

// A status-line message built from parts, cut to fit the line.
void report(const char* what, const char* name, int error = 0) {
    char text[kPageNameSize + 160];  // show_msg cuts it to the line
    if (error != 0)
        std::snprintf(text, sizeof text, "%s%s: %s", what, name, std::strerror(error));
    else
        std::snprintf(text, sizeof text, "%s%s", what, name);
    complain(text);
}

// Closes the three files; false when a page file could not be written out,
// with the error reported if `tell` (a run that failed has said why already).
bool close_files(bool tell) {
    source_file.close();
    const int even_error = even_file.close();
    const int odd_error = odd_file.close();
    in_ptr = nullptr;
    out_ptr = odd_ptr = outptr = nullptr;
    if (tell && even_error != 0)
        report("Can't write ", even_name, even_error);
    else if (tell && odd_error != 0)
        report("Can't write ", odd_name, odd_error);
    return even_error == 0 && odd_error == 0;
}


// Opens the source for reading; a directory cannot be read as a file.
int open_source(struct stat& identity) {
    const int fd = ::open(source_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::fstat(fd, &identity) != 0 || S_ISDIR(identity.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens a page file for writing without truncating it yet, so that a name
// that leads back to the source is found before anything is lost.  A FIFO
// that nobody reads cannot be opened rather than waiting for a reader.
int open_page_file(const char* name, struct stat& identity) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    if (::fstat(fd, &identity) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Empties a page file that already held something.
bool empty_out(const PageFile& file, const struct stat& identity) {
    return !S_ISREG(identity.st_mode) || identity.st_size == 0 || ::ftruncate(file.fd(), 0) == 0;
}

int open_files() {
    struct stat source_id, even_id, odd_id;
    if (!expand_home(filename, source_name, sizeof source_name)) {
        report("Can't open ", filename, ENAMETOOLONG);
        return -1;
    }
    const int in = open_source(source_id);
    if (in < 0) {
        file_error(source_name);
        return -1;
    }
    source_file.attach(in);
    source_file.stop_when(console::quit_requested);
    in_ptr = &source_file;

    if (!page_file_name(source_name, "evn", even_name, sizeof even_name) ||
        !page_file_name(source_name, "odd", odd_name, sizeof odd_name)) {
        file_error(source_name);
        return -1;
    }
    const char* names[] = {even_name, odd_name};
    struct stat* ids[] = {&even_id, &odd_id};
    PageFile* files[] = {&even_file, &odd_file};
    for (int k = 0; k < 2; ++k) {
        const int fd = open_page_file(names[k], *ids[k]);
        if (fd < 0) {
            file_error(names[k]);
            return -1;
        }
        files[k]->attach(fd);
        if (same_file(*ids[k], source_id)) {
            report("Won't overwrite the source file ", names[k]);
            close_files(false);
            return -1;
        }
    }
    // Two names for one file would write the even pages over the odd ones.
    if (S_ISREG(odd_id.st_mode) && same_file(odd_id, even_id)) {
        report("The page files are one file: ", odd_name);
        close_files(false);
        return -1;
    }
    for (int k = 0; k < 2; ++k) {
        if (!empty_out(*files[k], *ids[k])) {
            report("Can't write ", names[k], errno);
            close_files(false);
            return -1;
        }
    }
    out_ptr = &even_file;
    odd_ptr = &odd_file;
    return 0;
}

// The first read or write error of the run, reported; false if none.
bool run_failed() {
    if (in_ptr->error() != 0) {
        report("Can't read ", source_name, in_ptr->error());
        return true;
    }
    for (PageFile* f : {out_ptr, odd_ptr}) {
        if (f->error() != 0) {
            report("Can't write ", f == out_ptr ? even_name : odd_name, f->error());
            return true;
        }
    }
    return false;
}

int run_pages() {
    --page;
    begin_counter();
    int more = 1;
    while (more) {
        if (console::quit_requested()) return kJobQuit;
        ++page;
        const bool odd = odd_page();
        outptr = odd ? odd_ptr : out_ptr;
        show_counter(page);
        const std::uint64_t before = outptr->written();
        more = copy_page();
        // The last call may find the input at its end and write nothing.
        if (outptr->written() != before) note_page(odd ? record.odd : record.even, page);
        if (run_failed()) return kJobFailed;
    }
    // A quit request ends the input early: the last page is not the end.
    if (console::quit_requested()) return kJobQuit;
    console::flush();
    return kJobDone;
}

}  // namespace

void file_error(const char* name) {
    report("Can't open ", name);
    close_files(false);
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
    if (open_files() != 0) return kJobFailed;
    begin_record(record, odd_name, even_name);
    const std::int64_t first = page;
    int result = run_pages();
    end_counter();
    if (!close_files(result == kJobDone) && result == kJobDone) result = kJobFailed;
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
    }
    console::textattr(console::kAttrNormal);
    console::_setcursortype(console::kNormalCursor);
    console::clrscr();
    console::flush();
    return 0;
}

}  // namespace duopager
