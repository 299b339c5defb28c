/*
 * Collects cairo's output in memory and passes it on to a temporary file in large writes.
 * open_output has to succeed first; then write_output takes the blocks as they come, and
 * commit_output flushes the rest and renames. A failure stays in out.error, which makes later
 * writes and the commit refuse, and the destructor then clears up.
 */
#include "pdf/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace duopager::pdf {

namespace {

// write may take only part of the data, so the loop goes on from where it stopped; an interrupting
// signal just means another try.
bool write_all(int fd, const unsigned char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

int create(const std::string& temp) {
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                  0666);
}

// The folder part of `name`, with its slash ("" for a name without one).
std::string folder_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

Output::~Output() {
    if (fd >= 0) ::close(fd);
    if (!committed && !temp.empty()) ::unlink(temp.c_str());
}

bool open_output(Output& out, const std::string& name) {
    // The process and a count of its outputs: no two live outputs share it.
    static std::atomic<unsigned> outputs{0};
    const std::string pid = std::to_string(::getpid()) + "-" + std::to_string(outputs++);
    out.name = name;
    out.temp = name + "." + pid + ".part";
    out.fd = create(out.temp);
    if (out.fd < 0 && errno == ENAMETOOLONG) {
        // A name at the system's limit has no room for the suffix.
        out.temp = folder_of(name) + "duopager-" + pid + ".part";
        out.fd = create(out.temp);
    }
    if (out.fd < 0) {
        out.error = errno;
        // An empty name keeps the destructor from unlinking a file that this output did not
        // create.
        out.temp.clear();
        return false;
    }
    out.buffer.resize(kBufferSize);
    return true;
}

cairo_status_t write_output(void* closure, const unsigned char* data, unsigned int size) {
    Output& out = *static_cast<Output*>(closure);
    if (out.error != 0) return CAIRO_STATUS_WRITE_ERROR;
    // With 1,000,000 of the 1,048,576 bytes used, a block of 100,000 flushes first and then starts
    // the buffer afresh; a block as large as the buffer skips the copy.
    if (out.used + size > out.buffer.size()) {
        if (!write_all(out.fd, out.buffer.data(), out.used, out.error))
            return CAIRO_STATUS_WRITE_ERROR;
        out.used = 0;
        if (size >= out.buffer.size())
            return write_all(out.fd, data, size, out.error) ? CAIRO_STATUS_SUCCESS
                                                            : CAIRO_STATUS_WRITE_ERROR;
    }
    std::memcpy(out.buffer.data() + out.used, data, size);
    out.used += size;
    return CAIRO_STATUS_SUCCESS;
}

bool commit_output(Output& out) {
    if (out.error != 0) return false;
    if (!write_all(out.fd, out.buffer.data(), out.used, out.error)) return false;
    out.used = 0;
    // Cleared before the close, so that the destructor can't close the number again after another
    // thread has been given it.
    const int fd = out.fd;
    out.fd = -1;
    // A close can still report a failed write, so the rename waits for its result.
    if (::close(fd) != 0) {
        out.error = errno;
        return false;
    }
    if (::rename(out.temp.c_str(), out.name.c_str()) != 0) {
        out.error = errno;
        return false;
    }
    out.committed = true;
    return true;
}

bool remove_file(const std::string& name, int& error) {
    if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
    error = errno;
    return false;
}

}  // namespace duopager::pdf
