/*
 * Turns settings into option lines and back through one text file. Reading hands each trimmed line
 * to cli::take_remembered, so the command line's own code judges it; saving takes the lines from
 * remembered_lines and gives them to replace_file. The caller passes the path in, usually from
 * defaults_path, and an empty one means there is no place for the file: reading then finds no
 * settings, while saving fails. Low-level failures travel up in errno, so the helpers keep it
 * intact through their clean-up until the message is built.
 */
#include "defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/shown.h"
#include "cli/cli.h"
#include "form/layout.h"
#include "homedir.h"

namespace duopager {
namespace {

// Each of these lines begins with "#", so read_defaults skips them when the file is read back.
constexpr char kHeader[] =
    "# duopager's remembered settings, read before the command line (duopager\n"
    "# --no-defaults skips them): one --long-option=value a line, as the command\n"
    "# line takes it.  Written by duopager --save-defaults.\n";

std::string line_of(const std::string& text) {
    return "duopager: " + base::shown(text) + "\n";
}

// The line without the blanks around it (a CR too, from a DOS editor).
std::string trimmed(const std::string& line) {
    const char* const blanks = " \t\r\n";
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    // A non-blank was found above, so find_last_not_of finds one too. For "  a b\r\n" the first is
    // at 2 and the last at 4, which gives 3 characters, "a b".
    return line.substr(first, line.find_last_not_of(blanks) + 1 - first);
}

// The folder of `path`.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/x" lies in "/", not in an empty name, and "x" without a slash lies in ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `folder` and those above it where they are missing, for the user
// alone (0700); errno set on failure.
bool make_folders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    // Only a missing folder is worth making; any other failure of stat goes back to the caller in
    // errno.
    if (errno != ENOENT) return false;
    const std::string above = folder_of(folder);
    // The recursion ends at "/" or ".", for which folder_of gives back the same name.
    if (above != folder && !make_folders(above)) return false;
    // Another process may make the folder between the stat and this call, so finding it there
    // counts as success.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One write may take only part of the text, so the loop goes on from `done`. An
        // interrupted call is tried again, and a result of 0 counts as failure, or the loop might
        // never end.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode of the new file: the old file's, else what the umask allows.
mode_t mode_for(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The umask can only be read by setting it, so it is put back at once. A mask of 022 makes the
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes `text` as `path` through a new file beside it; errno set on failure.
bool replace_file(const std::string& path, const std::string& text) {
    const std::string folder = folder_of(path);
    if (!make_folders(folder)) return false;
    // The new file must be in the same folder, since rename cannot cross file systems and replaces
    // the old file in one step only within one.
    std::string temporary = folder + "/.defaults-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp makes the file with mode 0600, hence the fchmod. The fsync comes before the rename,
    // so that the name does not come to stand for data that is not yet on the disk.
    const bool written =
        write_all(fd, text) && ::fchmod(fd, mode_for(path)) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    // The order of the tests matters: the descriptor is closed in every case, and the rename
    // happens only when both the writing and the close succeeded.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // When the writing failed, its errno was saved before close could change it; otherwise
        // errno is from the close or the rename. The unlink may change it again, so it is set
        // last.
        const int failed = written ? errno : error;
        ::unlink(temporary.c_str());
        errno = failed;
        return false;
    }
    // The rename itself is kept once the folder is on the disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened or synced does not
    // make the save fail.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A folder's name without the slashes at its end ("/" stays).
std::string without_end_slashes(const char* folder) {
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

}  // namespace

std::string defaults_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over as if unset, and the home folder is used instead.
    if (config != nullptr && config[0] == '/')
        return without_end_slashes(config) + "/duopager/defaults";
    const char* home = home_folder();
    if (home == nullptr || home[0] == '\0') return "";
    return without_end_slashes(home) + "/.config/duopager/defaults";
}

std::string shown_path(const std::string& path) {
    const char* home = home_folder();
    if (home == nullptr) return path;
    const std::string folder = without_end_slashes(home);
    // The slash is part of the comparison, so a home of "/home/u" does not shorten "/home/user/x".
    // A home of "/" shortens nothing.
    if (folder.size() > 1 && path.compare(0, folder.size() + 1, folder + "/") == 0)
        return "~" + path.substr(folder.size());
    return path;
}

int read_defaults(const std::string& path, Remembered& into, std::string& message) {
    if (path.empty()) return 0;
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        // Not there, or in a folder this user may not look into (a HOME
        // that is someone else's): no remembered settings.  A file that is
        // there and cannot be read is a fault.
        const int error = errno;
        // On EACCES, stat tells two cases apart: if it fails too, the folder is closed to this
        // user and the file counts as absent; if it succeeds, the file itself is unreadable and
        // that is reported.
        struct stat st {};
        if (error == ENOENT || error == ENOTDIR ||
            (error == EACCES && ::stat(path.c_str(), &st) != 0))
            return 0;
        message = line_of("Can't read " + shown_path(path) + ": " + std::strerror(error));
        return 1;
    }
    char* buffer = nullptr;
    std::size_t room = 0;
    int status = 0;
    errno = 0;
    // Blank lines and comments are counted too, so the number in a message matches what an editor
    // shows. The first bad line ends the loop, and what earlier lines set stays in `into`.
    for (long number = 1; status == 0; ++number) {
        // getline allocates the buffer and enlarges it as needed; it is reused for every line and
        // freed once after the loop.
        const ssize_t n = ::getline(&buffer, &room, file);
        if (n < 0) break;
        const std::string line = trimmed(std::string(buffer, static_cast<std::size_t>(n)));
        if (line.empty() || line[0] == '#') continue;
        const std::string complaint = cli::take_remembered(line, into.settings, into.print);
        if (complaint.empty()) continue;
        message = line_of(shown_path(path) + ":" + std::to_string(number) + ": " + complaint);
        status = 2;
    }
    // getline returns a negative number both at the end of the file and on a read error; ferror
    // tells which it was.
    if (status == 0 && std::ferror(file)) {
        message = line_of("Can't read " + shown_path(path) + ": " + std::strerror(errno));
        status = 1;
    }
    std::free(buffer);
    std::fclose(file);
    return status;
}

std::vector<std::string> remembered_lines(const Remembered& values) {
    const Settings built_in{};
    std::vector<std::string> lines;
    for (const Field& f : kFields) {
        if (f.option == nullptr) continue;  // the source: never remembered
        const bool number = f.editor == Editor::kNumber;
        // Numbers are compared by value and texts by their characters, since comparing the text
        // pointers would not tell whether the contents are equal.
        if (number ? f.value(values.settings) == f.value(built_in)
                   : std::strcmp(f.text(values.settings), f.text(built_in)) == 0)
            continue;
        lines.push_back(
            std::string("--") + f.option + "=" +
            (number ? std::to_string(f.value(values.settings)) : f.text(values.settings)));
    }
    // Paper and printer are not in kFields, so they are added by hand; empty means not given.
    if (!values.print.paper.empty()) lines.push_back("--paper=" + values.print.paper);
    if (!values.print.printer.empty()) lines.push_back("--printer=" + values.print.printer);
    return lines;
}

int save_defaults(const std::string& path, const Remembered& values, std::string& message) {
    if (path.empty()) {
        message = line_of("--save-defaults: no folder to save in (set HOME or XDG_CONFIG_HOME)");
        return 1;
    }
    const std::vector<std::string> lines = remembered_lines(values);
    std::string text = kHeader;
    std::string saved;
    for (const std::string& line : lines) {
        // A line break inside a value would be read back as two lines. The check comes before
        // anything on the disk is touched, so the old file stays as it was.
        if (line.find_first_of("\r\n") != std::string::npos) {
            message = line_of(line + ": a line break cannot be remembered");
            return 2;
        }
        text += line + "\n";
        saved += " " + line;
    }
    // A link (to a file kept with others elsewhere) stays a link.
    std::string target = path;
    // realpath fails when there is no file yet, and the path is then used as it stands. Without
    // this step the rename would replace the link itself. The result is allocated and must be
    // freed.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    if (!replace_file(target, text)) {
        message = line_of("Can't write " + shown_path(path) + ": " + std::strerror(errno));
        return 1;
    }
    // Each entry in `saved` brings its own leading space, so the list follows the colon directly.
    message =
        line_of("saved in " + shown_path(path) + ":" +
                (saved.empty() ? std::string(" nothing (every setting as built in)") : saved));
    return 0;
}

}  // namespace duopager
