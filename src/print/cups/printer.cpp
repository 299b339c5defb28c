#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "print/cups/calls.h"
#include "print/paper.h"
#include "print/pwg.h"

namespace duopager::print::cups {
namespace {

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};
struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;
using Http = std::unique_ptr<http_t, HttpClose>;

constexpr int kConnectTimeoutMs = 5000;

// Where the print system was looked for, when no server answers there
// ("" when one does).  libcups keeps no reason worth telling: a missing
// socket and a refused connection both read "Host is down".
std::string server_missing() {
    const Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kConnectTimeoutMs, nullptr));
    return http ? "" : cupsServer();
}

// The queue that LPDEST or PRINTER names for a print command that names
// none, as libcups takes them ("" for none; PRINTER=lp is no name).
std::string named_by_environment() {
    const char* lpdest = std::getenv("LPDEST");
    if (lpdest != nullptr && *lpdest != '\0') return lpdest;
    const char* printer = std::getenv("PRINTER");
    if (printer != nullptr && *printer != '\0' && std::strcmp(printer, "lp") != 0) return printer;
    return "";
}

// The media names the printer takes (its media-supported keywords).
std::vector<std::string> supported_media(cups_dest_t* dest, cups_dinfo_t* info) {
    std::vector<std::string> names;
    ipp_attribute_t* a = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA);
    for (int k = 0; a != nullptr && k < ippGetCount(a); ++k) {
        const char* name = ippGetString(a, k, nullptr);
        if (name != nullptr) names.emplace_back(name);
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The printer's own media name for the size it matched: the PWG name of
// that size where the printer lists it, else the entry's name without
// CUPS's "_borderless" ending, else the entry's name as it is.
std::string media_name(const cups_size_t& size, const std::vector<std::string>& supported) {
    const PwgSize pwg = cups::pwg_size_of(points_of(size.width), points_of(size.length));
    if (contains(supported, pwg.name)) return pwg.name;
    std::string name = size.media;
    const std::string borderless = "_borderless";
    if (name.size() > borderless.size() && name.ends_with(borderless)) {
        const std::string bordered = name.substr(0, name.size() - borderless.size());
        if (contains(supported, bordered)) return bordered;
    }
    return name;
}

// The sizes among `supported`, each named once for the user.  The bounds
// of a custom size range are no sizes of their own.
std::vector<std::string> offered_labels(const std::vector<std::string>& supported) {
    const std::vector<Paper> papers = known_papers();
    std::vector<std::string> labels;
    for (const std::string& name : supported) {
        if (name.starts_with("custom_min_") || name.starts_with("custom_max_")) continue;
        const PwgSize size = cups::pwg_size_named(name);
        if (size.name.empty()) continue;
        const std::string label = media_label(size, papers);
        if (!contains(labels, label)) labels.push_back(label);
    }
    return labels;
}

PwgSize size_of(const pwg_media_t* m) {
    if (m == nullptr || m->pwg == nullptr) return {};
    return {m->pwg, m->width, m->length, m->ppd != nullptr ? m->ppd : ""};
}

}  // namespace

PwgSize pwg_size_of(double width_points, double height_points) {
    return size_of(
        pwgMediaForSize(hundredths_mm_of(width_points), hundredths_mm_of(height_points)));
}

PwgSize pwg_size_named(const std::string& name) {
    const pwg_media_t* m = pwgMediaForPWG(name.c_str());
    if (m == nullptr) m = pwgMediaForLegacy(name.c_str());
    if (m == nullptr) m = pwgMediaForPPD(name.c_str());
    return size_of(m);
}

Printer ask_printer(const std::string& queue, const Paper& paper) {
    Printer p;
    p.queue = queue;
    const std::size_t slash = queue.find('/');
    const std::string name = queue.substr(0, slash);
    const std::string instance = slash == std::string::npos ? "" : queue.substr(slash + 1);
    const Dest dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(),
                                     instance.empty() ? nullptr : instance.c_str()));
    if (!dest) {
        p.why = server_missing();
        if (p.queue.empty()) p.queue = named_by_environment();
        p.reach = !p.why.empty()    ? Reach::kNoServer
                  : p.queue.empty() ? Reach::kNoDefault
                                    : Reach::kNoQueue;
        return p;
    }
    p.queue = dest->name;
    if (dest->instance != nullptr) p.queue += std::string("/") + dest->instance;
    const Info info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) {
        p.reach = Reach::kNoAnswer;
        p.why = cupsLastErrorString();
        return p;
    }
    p.reach = Reach::kAsked;
    const std::vector<std::string> supported = supported_media(dest.get(), info.get());
    p.offered = offered_labels(supported);

    const PwgSize want = cups::pwg_size_of(paper.width, paper.height);
    cups_size_t size;
    if (!cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(), want.width, want.length,
                                CUPS_MEDIA_FLAGS_DEFAULT, &size))
        return p;
    p.has_paper = true;
    p.sheet.media = media_name(size, supported);
    p.sheet.label = paper_label(paper.name);
    p.sheet.width = points_of(size.width);
    p.sheet.height = points_of(size.length);
    p.sheet.unprintable = {points_of(size.top), points_of(size.bottom), points_of(size.left),
                           points_of(size.right)};
    return p;
}

}  // namespace duopager::print::cups
