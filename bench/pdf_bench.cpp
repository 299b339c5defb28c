// PDFs of page files: renders page files of ordinary 66-line pages of ASCII
// text (the realistic DOS text of textgen.h, lines of 0 to 100 characters
// with TABs, a page ended early by a form feed now and then) on A4, and
// prints the pages rendered a second, each round timing the whole render
// (fonts, reading, drawing, writing and renaming the PDFs): an odd and an
// even page file rendered together, as a run's two page files are, and one
// page file alone.
//
//   pdf_bench DATA_DIR [PAGES [ROUNDS]]
//
// PAGES (10000) is split between the odd and the even file; the single file
// has as many.  The files are written in DATA_DIR and removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/pdf.h"
#include "textgen.h"

namespace {

namespace pdf = duopager::pdf;

constexpr int kFullLength = 66;
const pdf::Geometry kA4{595.28, 841.89, 22, 22, 18, 18, kFullLength};

// `pages` pages of text lines; a page ends after kFullLength lines, or with
// a form feed where the text has one.
std::string page_file(bench::TextGen& gen, long pages) {
    std::string text;
    char line[bench::kMaxLine];
    int row = 0;
    for (long page = 0; page < pages;) {
        std::size_t size = bench::next_line(gen, line);
        const bool feed = line[0] == '\f';
        if (feed && row > 0) {
            text += '\f';
            ++page;
            row = 0;
            if (page == pages) break;
        }
        if (feed) --size;
        text.append(line + (feed ? 1 : 0), size);
        if (++row == kFullLength) {
            ++page;
            row = 0;
        }
    }
    return text;
}

bool write(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fclose(f) == 0)
        return true;
    std::perror(name.c_str());
    return false;
}

// Renders `jobs` `rounds` times; the pages a second of each round, sorted,
// or nothing when a render fails.
std::vector<double> time_rounds(std::vector<pdf::Job>& jobs, int rounds) {
    std::vector<double> rates;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        pdf::render(jobs, kA4);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::int64_t pages = 0;
        for (const pdf::Job& job : jobs) {
            if (job.result != pdf::Result::kWritten) {
                std::fprintf(
                    stderr, "pdf_bench: %s\n",
                    pdf::message(job.result, job.page_file, job.pdf_file, job.report).c_str());
                return {};
            }
            pages += job.report.pages;
        }
        rates.push_back(static_cast<double>(pages) / seconds);
    }
    std::sort(rates.begin(), rates.end());
    return rates;
}

void print(const char* what, const std::vector<pdf::Job>& jobs, const std::vector<double>& rates) {
    std::int64_t pages = 0;
    for (const pdf::Job& job : jobs) pages += job.report.pages;
    std::printf(
        "PDF, %s: %lld pages of %d lines (%.1f points, widest line %llu), %zu rounds: "
        "median %.0f pages a second (slowest %.0f, fastest %.0f)\n",
        what, static_cast<long long>(pages), kFullLength, jobs[0].report.font_size,
        static_cast<unsigned long long>(jobs[0].report.widest), rates.size(),
        rates[rates.size() / 2], rates.front(), rates.back());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pdf_bench DATA_DIR [PAGES [ROUNDS]]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long pages = std::max(argc > 2 ? std::atol(argv[2]) : 10000, 2L);
    const int rounds = std::max(argc > 3 ? std::atoi(argv[3]) : 3, 1);
    bench::TextGen gen;
    const std::string odd = dir + "/pdf-bench.odd", even = dir + "/pdf-bench.evn",
                      single = dir + "/pdf-bench.one";
    if (!write(odd, page_file(gen, pages / 2)) || !write(even, page_file(gen, pages - pages / 2)) ||
        !write(single, page_file(gen, pages)))
        return 1;
    std::vector<pdf::Job> pair(2), one(1);
    pair[0].page_file = odd;
    pair[1].page_file = even;
    one[0].page_file = single;
    for (auto* jobs : {&pair, &one})
        for (pdf::Job& job : *jobs) job.pdf_file = job.page_file + ".pdf";
    const std::vector<double> pair_rates = time_rounds(pair, rounds);
    const std::vector<double> one_rates =
        pair_rates.empty() ? pair_rates : time_rounds(one, rounds);
    if (!one_rates.empty()) {
        print("the odd and the even page file together", pair, pair_rates);
        print("one page file alone", one, one_rates);
    }
    for (const std::string& name : {odd, even, single}) {
        std::remove(name.c_str());
        std::remove((name + ".pdf").c_str());
    }
    return one_rates.empty() ? 1 : 0;
}
