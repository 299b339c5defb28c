/*
 * Sends a page file to a print queue through libcups and looks up how a job is doing. submit()
 * merges the options, creates the job, streams the file into its one document and closes it; a
 * failure after the job exists cancels it. look_job() asks over IPP about the job first and then
 * about its printer. The calls share libcups's default connection and its last error, so an error
 * text has to be fetched before the next libcups call.
 */
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "print/cups/calls.h"

namespace duopager::print::cups {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// The count is 1 because cupsGetNamedDest() gives a single destination.
struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

// A page file open for reading, closed when it goes.
class Input {
  public:
    explicit Input(const std::string& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Input() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The options as libcups holds them, freed when they go.
class Options {
  public:
    ~Options() { cupsFreeOptions(count_, options_); }
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    void add(const char* name, const char* value) {
        // cupsAddOption() may move the array and returns the new count, so both members are
        // updated together; a name already there gets the new value.
        count_ = cupsAddOption(name, value, count_, &options_);
    }
    bool has(const char* name) const { return cupsGetOption(name, count_, options_) != nullptr; }
    int count() const { return count_; }
    cups_option_t* get() const { return options_; }

  private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

std::string queue_name(const std::string& queue) {
    return queue.substr(0, queue.find('/'));
}

std::string base_name(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::vector<std::string> strings_of(ipp_t* response, const char* name) {
    std::vector<std::string> values;
    // IPP_TAG_ZERO matches an attribute of whatever value type. A missing attribute gives an empty
    // list.
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    for (int k = 0; a != nullptr && k < ippGetCount(a); ++k) {
        const char* v = ippGetString(a, k, nullptr);
        if (v != nullptr) values.emplace_back(v);
    }
    return values;
}

std::string string_of(ipp_t* response, const char* name) {
    const std::vector<std::string> values = strings_of(response, name);
    return values.empty() ? "" : values.front();
}

// Asks the print system about `uri`'s object with `operation`; the answer,
// or none with `why` set.
Ipp ask(ipp_op_t operation, const char* uri_attribute, const std::string& uri,
        const std::vector<const char*>& wanted, std::string& why) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_attribute, nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));  // takes `request`
    // A response can arrive and still carry an error status. The IPP codes up to
    // IPP_STATUS_OK_CONFLICTING are the successful ones.
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        why = cupsLastErrorString();
        return nullptr;
    }
    return response;
}

std::string local_uri(const char* format, const std::string& what) {
    char uri[HTTP_MAX_URI];
    // Percent-encodes the parts of the URI, so a queue name with special characters still makes a
    // valid path. Job 42 gives the path /jobs/42.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     format, what.c_str());
    return uri;
}

}  // namespace

bool look_job(const std::string& queue, int id, JobStatus& status, std::string& why) {
    const Ipp job = ask(
        IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", local_uri("/jobs/%s", std::to_string(id)),
        {"job-state", "job-state-reasons", "job-printer-state-message", "job-state-message"}, why);
    if (!job) return false;
    // Reset once the job has answered, so on failure the caller's status stays as it was.
    status = JobStatus{};
    status.job_state = ippGetInteger(ippFindAttribute(job.get(), "job-state", IPP_TAG_ENUM), 0);
    status.job_reasons = strings_of(job.get(), "job-state-reasons");
    status.job_message = string_of(job.get(), "job-printer-state-message");
    if (status.job_message.empty()) status.job_message = string_of(job.get(), "job-state-message");
    // A printer that gives no answer doesn't fail the look: the job's state is known, and the
    // printer's fields keep their defaults.
    std::string unused;
    const Ipp printer = ask(
        IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", local_uri("/printers/%s", queue_name(queue)),
        {"printer-state", "printer-state-reasons", "printer-state-message"}, unused);
    if (printer) {
        status.printer_state =
            ippGetInteger(ippFindAttribute(printer.get(), "printer-state", IPP_TAG_ENUM), 0);
        status.printer_reasons = strings_of(printer.get(), "printer-state-reasons");
        status.printer_message = string_of(printer.get(), "printer-state-message");
    }
    return true;
}

int submit(const std::string& queue, const std::string& file, const std::vector<Option>& options,
           std::string& why) {
    const std::string name = queue_name(queue);
    // "office/draft" splits into the name "office" and the instance "draft"; "office" alone leaves
    // the instance empty.
    const std::string instance = queue.size() > name.size() ? queue.substr(name.size() + 1) : "";
    Options job_options;
    std::string format = CUPS_FORMAT_AUTO;
    for (const Option& o : options) {
        // The format describes the document and goes to cupsStartDocument(), not among the job's
        // options.
        if (o.name == "document-format")
            format = o.value;
        else
            job_options.add(o.name.c_str(), o.value.c_str());
    }
    const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str()));
    // The options saved for the destination fill in what the caller left unset; the caller's own
    // values win. Without a destination there is nothing to add.
    for (int k = 0; dest && k < dest->num_options; ++k)
        if (!job_options.has(dest->options[k].name))
            job_options.add(dest->options[k].name, dest->options[k].value);

    // Opened before the job is created, so that an unreadable file leaves no empty job in the
    // queue.
    const Input input(file);
    if (input.fd() < 0) {
        why = "can't open " + file + ": " + std::strerror(errno);
        return 0;
    }
    const std::string title = base_name(file);
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), title.c_str(),
                                 job_options.count(), job_options.get());
    if (id == 0) {
        why = cupsLastErrorString();
        return 0;
    }
    // The reason comes in as a string of its own, made before the cancel request can replace
    // libcups's last error. Returns 0, submit()'s sign of failure.
    const auto give_up = [&](const std::string& reason) {
        why = reason;
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), id, 0);
        return 0;
    };
    // The closing 1 marks this as the job's last document, so the job needn't wait for more.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.c_str(), id, title.c_str(), format.c_str(), 1) !=
        HTTP_STATUS_CONTINUE)
        return give_up(cupsLastErrorString());
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const ssize_t n = ::read(input.fd(), buffer.get(), kChunk);
        // A read broken off by a signal has taken no data and is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return give_up("can't read " + file + ": " + std::strerror(errno));
        if (n == 0) break;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer.get(), static_cast<std::size_t>(n)) !=
            HTTP_STATUS_CONTINUE)
            return give_up(cupsLastErrorString());
    }
    // The server's verdict on the whole document comes here, so a job isn't reported as sent until
    // this succeeds.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.c_str()) > IPP_STATUS_OK_CONFLICTING)
        return give_up(cupsLastErrorString());
    return id;
}

}  // namespace duopager::print::cups
