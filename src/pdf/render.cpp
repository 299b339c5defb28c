// A render in two steps for each page file, each step side by side for all
// the jobs: read the page file, split it into pages and measure it (the
// widest line, the characters beyond ASCII); then, with the size that the
// widest line of all gives, look every character up in the fonts once, draw
// each page's glyphs with one cairo call per font into the temporary file,
// and rename it.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_set>

#include "pdf/fonts.h"
#include "pdf/layout.h"
#include "pdf/output.h"
#include "pdf/pages.h"
#include "pdf/pdf.h"
#include "pdf/side.h"

namespace duopager::pdf {

namespace {

constexpr std::size_t kReadSize = 1 << 20;

using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;

bool read_all(const std::string& name, std::string& text, struct stat& info, int& error) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) error = errno;
    // Room for the whole file and the last read, which finds its end.
    if (ok && S_ISREG(info.st_mode))
        text.reserve(static_cast<std::size_t>(info.st_size) + kReadSize);
    while (ok) {
        const std::size_t had = text.size();
        text.resize(had + kReadSize);
        const ssize_t got = ::read(fd, text.data() + had, kReadSize);
        const int why = errno;
        text.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) break;
        if (got < 0 && why != EINTR) {
            error = why;
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

// The widest line of the pages and the characters beyond ASCII in them.
struct Measure {
    std::uint64_t widest = 0;
    std::vector<char32_t> characters;  // ascending
};

Measure measure(std::string_view text, const std::vector<Page>& pages) {
    Measure m;
    std::unordered_set<char32_t> seen;
    for (const Page& page : pages)
        for_each_line(text, page, [&](std::int64_t, std::string_view line) {
            lay_out(line, [&](std::uint64_t column, char32_t c) {
                m.widest = std::max(m.widest, column + 1);
                if (c >= 0x80) seen.insert(c);
            });
        });
    m.characters.assign(seen.begin(), seen.end());
    std::sort(m.characters.begin(), m.characters.end());
    return m;
}

// `text` with each byte that is no UTF-8 as U+FFFD: cairo takes no other.
std::string valid_utf8(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const int size = base::utf8::decode(text.data() + at, text.size() - at, c);
        out += size == 0 ? std::string_view("\xEF\xBF\xBD")
                         : text.substr(at, static_cast<std::size_t>(size));
        at += size == 0 ? 1 : static_cast<std::size_t>(size);
    }
    return out;
}

// The document's title and date: the page file's name and modification
// time, so that the same page file gives the same bytes.
void set_metadata(cairo_surface_t* surface, const std::string& page_file, const struct stat& info) {
    const std::size_t slash = page_file.rfind('/');
    const std::string title =
        valid_utf8(slash == std::string::npos ? page_file : page_file.substr(slash + 1));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "DUOPAGER");
    std::tm when{};
    char date[32];
    const std::time_t mtime = info.st_mtime;
    if (::gmtime_r(&mtime, &when) && std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &when))
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date);
}

// Draws every page's glyphs; the glyphs of a page are gathered per font and
// drawn with one call each.  Blanks between two cells of the primary font at
// most a TAB stop apart are drawn as spaces, which keeps a line's glyphs one
// run of text in the PDF instead of pieces with a shift between them.
bool draw(cairo_t* cr, std::string_view text, const std::vector<Page>& pages, const Fonts& fonts,
          const Geometry& g, const Layout& l, Report& report, StopHook stop) {
    std::vector<std::vector<cairo_glyph_t>> runs(fonts.scaled.size());
    const std::uint32_t space = glyph_for(fonts, U' ').index;
    for (const Page& page : pages) {
        if (stop()) return false;
        for (auto& run : runs) run.clear();
        for_each_line(text, page, [&](std::int64_t row, std::string_view line) {
            const double y = g.top + static_cast<double>(row) * l.pitch + l.baseline;
            bool cut = false;
            std::uint64_t after = ~std::uint64_t{0};  // the column after the last cell drawn
            lay_out(line, [&](std::uint64_t column, char32_t c) {
                if (column >= l.columns) {
                    cut = true;
                    return;
                }
                const Glyph& glyph = glyph_for(fonts, c);
                std::vector<cairo_glyph_t>& run = runs[glyph.font];
                if (glyph.font == 0 && column > after && column - after <= kTabStop)
                    for (std::uint64_t blank = after; blank < column; ++blank)
                        run.push_back({space, g.left + static_cast<double>(blank) * fonts.cell, y});
                after = column + 1;
                run.push_back({glyph.index,
                               g.left + static_cast<double>(column) * fonts.cell + glyph.shift, y});
            });
            if (cut) ++report.cut_lines;
        });
        for (std::size_t k = 0; k < runs.size(); ++k) {
            if (runs[k].empty()) continue;
            cairo_set_scaled_font(cr, fonts.scaled[k].get());
            cairo_show_glyphs(cr, runs[k].data(), static_cast<int>(runs[k].size()));
        }
        cairo_show_page(cr);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) break;
        ++report.pages;
    }
    return true;
}

Result fail(Result result, int error, Report& report, const std::string& pdf_file,
            bool remove = true) {
    report.error = error;
    if (report.reason.empty()) report.reason = std::strerror(error);
    int ignored = 0;
    if (remove) remove_file(pdf_file, ignored);
    return result;
}

// Whether the names `a` and `b` are one file (a link, another spelling).
bool same_file(const std::string& a, const std::string& b) {
    struct stat a_info, b_info;
    return a == b || (::stat(a.c_str(), &a_info) == 0 && ::stat(b.c_str(), &b_info) == 0 &&
                      a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino);
}

// A job between its steps: the page file read and measured, then drawn.
struct Task {
    Job* job = nullptr;
    std::string text;
    struct stat info {};
    std::vector<Page> pages;
    Measure measure;
    bool measured = false;  // ready to be drawn
};

struct Tasks {
    std::vector<Task> tasks;
    const Geometry* geometry = nullptr;
    std::uint64_t widest = 0;  // of all the jobs' page files
    StopHook stop;
};

Result read_and_measure(Task& t, const Geometry& geometry) {
    Job& job = *t.job;
    if (same_file(job.page_file, job.pdf_file)) {
        job.report.reason = "it is the page file";
        return fail(Result::kCantWrite, EINVAL, job.report, job.pdf_file, false);
    }
    int error = 0;
    if (!read_all(job.page_file, t.text, t.info, error))
        return fail(Result::kCantRead, error, job.report, job.pdf_file);
    if (!printable(geometry)) {
        job.report.reason = "the paper has no printable area";
        return fail(Result::kCantWrite, EINVAL, job.report, job.pdf_file);
    }
    t.pages = split_pages(t.text, geometry.full_length);
    if (t.pages.empty())
        return remove_file(job.pdf_file, error)
                   ? Result::kEmpty
                   : fail(Result::kCantWrite, error, job.report, job.pdf_file, false);
    t.measure = measure(t.text, t.pages);
    t.measured = true;
    return Result::kWritten;
}

Result draw_and_write(Task& t, const Geometry& geometry, std::uint64_t widest, StopHook stop) {
    Job& job = *t.job;
    Report& report = job.report;
    Fonts fonts;
    if (!open_fonts(fonts)) {
        report.reason = "no font can be loaded";
        return fail(Result::kCantWrite, ENOENT, report, job.pdf_file);
    }
    const Layout layout = layout_for(geometry, widest, fonts.em);
    if (!set_size(fonts, layout.size, t.measure.characters)) {
        report.reason = "the fonts can't be made at this size";
        return fail(Result::kCantWrite, EINVAL, report, job.pdf_file);
    }
    report.widest = t.measure.widest;
    report.font_size = layout.size;
    report.cell = fonts.cell;
    report.columns = layout.columns;
    report.missing = fonts.missing;

    Output out;
    if (!open_output(out, job.pdf_file))
        return fail(Result::kCantWrite, out.error, report, job.pdf_file);
    Surface surface(cairo_pdf_surface_create_for_stream(write_output, &out, geometry.paper_width,
                                                        geometry.paper_height));
    set_metadata(surface.get(), job.page_file, t.info);
    Cairo cr(cairo_create(surface.get()));
    const bool whole = draw(cr.get(), t.text, t.pages, fonts, geometry, layout, report, stop);
    if (!whole) out.error = ECANCELED;  // what is still to come goes nowhere
    cr.reset();
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    surface.reset();
    if (!whole) return fail(Result::kStopped, ECANCELED, report, job.pdf_file);
    if (out.error != 0) return fail(Result::kCantWrite, out.error, report, job.pdf_file);
    if (status != CAIRO_STATUS_SUCCESS) {
        report.reason = cairo_status_to_string(status);
        return fail(Result::kCantWrite, status == CAIRO_STATUS_NO_MEMORY ? ENOMEM : EIO, report,
                    job.pdf_file);
    }
    if (!commit_output(out)) return fail(Result::kCantWrite, out.error, report, job.pdf_file);
    return Result::kWritten;
}

void first_step(void* context, std::size_t k) {
    Tasks& all = *static_cast<Tasks*>(context);
    Task& t = all.tasks[k];
    t.job->result = read_and_measure(t, *all.geometry);
}

void second_step(void* context, std::size_t k) {
    Tasks& all = *static_cast<Tasks*>(context);
    Task& t = all.tasks[k];
    if (t.measured) t.job->result = draw_and_write(t, *all.geometry, all.widest, all.stop);
    t.text = std::string();  // the page file's bytes go as soon as its PDF is done
}

}  // namespace

void render(std::vector<Job>& jobs, const Geometry& geometry, StopHook stop) {
    Tasks all;
    all.geometry = &geometry;
    all.stop = stop;
    all.tasks.resize(jobs.size());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        jobs[k].result = Result::kWritten;
        jobs[k].report = Report{};
        all.tasks[k].job = &jobs[k];
    }
    side_by_side(all.tasks.size(), first_step, &all);
    for (const Task& t : all.tasks)
        if (t.measured) all.widest = std::max(all.widest, t.measure.widest);
    side_by_side(all.tasks.size(), second_step, &all);
}

Result render(const std::string& page_file, const std::string& pdf_file, const Geometry& geometry,
              Report& report, StopHook stop) {
    std::vector<Job> jobs(1);
    jobs[0].page_file = page_file;
    jobs[0].pdf_file = pdf_file;
    render(jobs, geometry, stop);
    report = std::move(jobs[0].report);
    return jobs[0].result;
}

}  // namespace duopager::pdf
