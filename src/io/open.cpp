#include "io/open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace duopager::io {
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A page file being opened: nothing is created until both are known to be
// usable, and nothing is emptied until then either.
struct PageOpen {
    const char* name;
    PageFile* file;
    int fd = -1;
    struct stat id {};
    bool created = false;  // made by this open: removed again if the open fails
    bool missing = false;  // not there yet: to be created

    // Gives up: the descriptor closed (its lock with it), the file removed
    // if this open made it.
    void give_up() {
        if (file->fd() >= 0)
            file->close();
        else if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (created) ::unlink(name);
        created = false;
    }
};

constexpr int kWriteFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Opens an existing page file for writing, without emptying it.  A FIFO
// that nobody reads cannot be opened rather than waiting for a reader, and
// its descriptor stays non-blocking (see page_file.h).
bool open_existing(PageOpen& p) {
    p.fd = ::open(p.name, kWriteFlags);
    if (p.fd < 0) {
        p.missing = errno == ENOENT;
        return p.missing;
    }
    return ::fstat(p.fd, &p.id) == 0;
}

// Creates a page file that is not there yet.  A name that turned out to be
// there after all (a link to a missing file) is opened as it leads.
bool create(PageOpen& p) {
    p.fd = ::open(p.name, kWriteFlags | O_CREAT | O_EXCL, 0666);
    p.created = p.fd >= 0;
    if (p.fd < 0 && errno == EEXIST) p.fd = ::open(p.name, kWriteFlags | O_CREAT, 0666);
    return p.fd >= 0 && ::fstat(p.fd, &p.id) == 0;
}

// Another run of the program writing the same file would mix its pages
// into ours: a regular page file is held with a lock for the run's life.
bool lock(const PageOpen& p) {
    if (!S_ISREG(p.id.st_mode)) return true;
    while (::flock(p.fd, LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Whether a page file that holds something can be emptied: setting it to
// the size it has changes nothing but fails as emptying it would.
bool can_empty(const PageOpen& p) {
    return !S_ISREG(p.id.st_mode) || p.id.st_size == 0 || ::ftruncate(p.fd, p.id.st_size) == 0;
}

bool empty_out(const PageOpen& p) {
    return !S_ISREG(p.id.st_mode) || p.id.st_size == 0 || ::ftruncate(p.fd, 0) == 0;
}

Opened refuse(PageOpen (&pages)[2], Refusal why, const char* name, int error = 0) {
    for (PageOpen& p : pages) p.give_up();
    return {why, name, error};
}

// Standard input as a descriptor of the source's own.  Reading makes it
// non-blocking: a pipe, FIFO or terminal is opened anew, so that the open
// file that whoever started the program shares keeps its flags even if the
// program is killed; anything else (a file, a socket, no /proc) is a copy
// of descriptor 0, whose flags go in `flags` to be given back.
int open_standard_input(int& flags) {
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
        const int fd = ::open("/proc/self/fd/0", O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat opened {};
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && same_file(opened, st)) return fd;
        if (fd >= 0) ::close(fd);
    }
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
    if (fd >= 0 && flags < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool is_standard_input(const char* name) {
    return std::strcmp(name, kStandardInput) == 0;
}

bool names_folder(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '/') return true;
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

Opened open_source(const char* name, SourceFile& source, struct stat& id) {
    int flags = -1;
    const int fd = is_standard_input(name)
                       ? open_standard_input(flags)
                       : ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {Refusal::kCantOpen, name, errno};
    if (::fstat(fd, &id) != 0 || S_ISDIR(id.st_mode)) {
        const int error = S_ISDIR(id.st_mode) ? EISDIR : errno;
        ::close(fd);
        return {Refusal::kCantOpen, name, error};
    }
    source.adopt(fd, flags);
    return {};
}

Opened open_pages(const char* odd_name, const char* even_name, const struct stat& source,
                  PageFiles& files, bool threads) {
    // The even file first, then the odd one, in every step.
    PageOpen pages[2] = {{even_name, &files.even}, {odd_name, &files.odd}};
    for (PageOpen& p : pages) {
        if (!open_existing(p)) return refuse(pages, Refusal::kCantOpen, p.name, errno);
        if (!p.missing && same_file(p.id, source)) return refuse(pages, Refusal::kIsSource, p.name);
    }
    for (PageOpen& p : pages)
        if (p.missing && !create(p)) return refuse(pages, Refusal::kCantOpen, p.name, errno);
    // Two names for one file would write the even pages over the odd ones.
    if (S_ISREG(pages[1].id.st_mode) && same_file(pages[1].id, pages[0].id))
        return refuse(pages, Refusal::kOneFile, odd_name);
    for (const int k : {1, 0})
        if (!lock(pages[k])) {
            if (errno == EWOULDBLOCK) return refuse(pages, Refusal::kInUse, pages[k].name);
            return refuse(pages, Refusal::kCantOpen, pages[k].name, errno);
        }
    for (PageOpen& p : pages) {
        const int status = p.file->attach(p.fd, threads);
        if (status == writer::kNoMemory) {
            p.fd = -1;  // closed by the failed attach
            return refuse(pages, Refusal::kNoMemory, p.name);
        }
        if (status != 0) {
            p.fd = -1;
            return refuse(pages, Refusal::kCantOpen, p.name, EMFILE);
        }
    }
    for (const PageOpen& p : pages)
        if (!can_empty(p)) return refuse(pages, Refusal::kCantOpen, p.name, errno);
    for (const PageOpen& p : pages)
        if (!empty_out(p)) return refuse(pages, Refusal::kCantOpen, p.name, errno);
    return {};
}

}  // namespace duopager::io
