// The page-production benchmark: times whole processes on generated sources
// and prints the figures that the performance targets are stated in.
//
//   compare DATA_DIR MAKE_SOURCE PAGE_PRODUCTION [TMUX_SCRIPT DUOPAGER]
//
// For each source size it runs, interleaved over several rounds so that a
// noisy machine hurts every contender alike, (a) cat SOURCE > OUT, (b) pr
// -l66 -o4 SOURCE > OUT and (c) PAGE_PRODUCTION SOURCE, and on the largest
// source also (d) the whole program driven through its form in tmux, when a
// script for it is given.  Sources are generated once into DATA_DIR and kept;
// every output is removed after its run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 5;

struct Run {
    double seconds = 0;
    double peak_mib = 0;
    bool ok = false;
    std::string output;  // first line of the child's output, when captured
};

// Runs argv as a child with its output in `out` and returns its wall time
// and peak resident memory.
Run run(const std::vector<std::string>& args, const std::string& out, bool capture = false) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run r;
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    posix_spawn_file_actions_destroy(&actions);
    r.seconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    r.peak_mib = double(usage.ru_maxrss) / 1024.0;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (capture) std::getline(std::ifstream(out), r.output);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

bool exists(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

double free_gib(const std::string& dir) {
    struct statvfs s;
    if (statvfs(dir.c_str(), &s) != 0) return 0;
    return double(s.f_bavail) * double(s.f_frsize) / (1024.0 * 1024 * 1024);
}

struct Source {
    const char* name;  // short enough for the form's name field
    const char* kind;
    int mib;
};
constexpr Source kSources[] = {
    {"S64.TXT", "text", 64}, {"S256.TXT", "text", 256}, {"S1024.TXT", "text", 1024},
    {"NOLF.TXT", "nolf", 1024},
};

struct Series {
    std::vector<double> cat, pr, pages, whole, pages_over_cat, pr_over_pages, whole_over_cat;
    double peak_mib = 0;
    double whole_peak_mib = 0;
    bool failed = false;
};

void remove_outputs(const std::string& dir, const Source& s) {
    const std::string stem = dir + "/" + std::string(s.name).substr(0, std::string(s.name).find('.'));
    ::unlink((dir + "/OUT").c_str());
    ::unlink((stem + ".odd").c_str());
    ::unlink((stem + ".evn").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: compare DATA_DIR MAKE_SOURCE PAGE_PRODUCTION [TMUX_SCRIPT DUOPAGER]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string make_source = argv[2];
    const std::string pages = argv[3];
    const bool with_tmux = argc == 6;
    const std::string null_out = "/dev/null";

    // Sources: generated once.  Outputs need about twice the largest source.
    double needed = 3.5;
    for (const Source& s : kSources)
        if (!exists(dir + "/" + s.name)) needed += s.mib / 1024.0;
    if (free_gib(dir) < needed) {
        std::fprintf(stderr, "bench: %.1f GiB free in %s, %.1f GiB needed\n", free_gib(dir),
                     dir.c_str(), needed);
        return 1;
    }
    for (const Source& s : kSources) {
        const std::string path = dir + "/" + s.name;
        if (exists(path)) continue;
        std::printf("generating %s (%d MiB of %s)\n", path.c_str(), s.mib, s.kind);
        std::fflush(stdout);
        if (!run({make_source, s.kind, std::to_string(s.mib), path}, null_out).ok) {
            std::fprintf(stderr, "bench: cannot generate %s\n", path.c_str());
            return 1;
        }
    }

    std::printf("\nwhole processes, %d interleaved rounds; times in seconds, best / median\n",
                kRounds);
    std::printf("(a) cat SRC > OUT   (b) pr -l66 -o4 SRC > OUT   (c) page production   "
                "(d) the program in tmux\n\n");
    std::printf("%-10s %6s  %-13s %-13s %-13s %-13s %6s %6s %6s %9s %8s\n", "source", "MiB",
                "(a) cat", "(b) pr", "(c) pages", "(d) tmux", "c/a", "b/c", "d/a", "c s/GiB",
                "c peak");
    Series results[std::size(kSources)];
    for (std::size_t k = 0; k < std::size(kSources); ++k) {
        const Source& s = kSources[k];
        const bool text = std::string(s.kind) == "text";
        const bool largest = text && s.mib == 1024;
        const std::string src = dir + "/" + s.name;
        const std::string out = dir + "/OUT";
        Series& r = results[k];
        const int rounds = text ? kRounds : 3;
        for (int round = 0; round < rounds && !r.failed; ++round) {
            remove_outputs(dir, s);
            Run a = run({"cat", src}, out);
            remove_outputs(dir, s);
            Run b;
            if (text) {
                b = run({"pr", "-l66", "-o4", src}, out);
                remove_outputs(dir, s);
            }
            const Run c = run({pages, src}, null_out);
            remove_outputs(dir, s);
            Run d;
            if (largest && with_tmux) {
                d = run({argv[4], argv[5], dir, s.name}, dir + "/TMUX.OUT", true);
                double secs = 0, peak = 0;
                d.ok = d.ok && std::sscanf(d.output.c_str(), "%lf %lf", &secs, &peak) == 2;
                d.seconds = secs;
                r.whole_peak_mib = std::max(r.whole_peak_mib, peak / 1024.0);
                ::unlink((dir + "/TMUX.OUT").c_str());
                remove_outputs(dir, s);
                if (d.ok) {
                    r.whole.push_back(d.seconds);
                    r.whole_over_cat.push_back(d.seconds / a.seconds);
                } else {
                    std::fprintf(stderr, "bench: the run in tmux failed: %s\n", d.output.c_str());
                }
            }
            if (!a.ok || !c.ok || (text && !b.ok)) {
                std::fprintf(stderr, "bench: a run on %s failed\n", s.name);
                r.failed = true;
                break;
            }
            r.cat.push_back(a.seconds);
            r.pages.push_back(c.seconds);
            r.pages_over_cat.push_back(c.seconds / a.seconds);
            if (text) {
                r.pr.push_back(b.seconds);
                r.pr_over_pages.push_back(b.seconds / c.seconds);
            }
            r.peak_mib = std::max(r.peak_mib, c.peak_mib);
        }
        if (r.failed) return 1;
        auto cell = [](const std::vector<double>& v) {
            char buf[32];
            if (v.empty())
                std::snprintf(buf, sizeof buf, "-");
            else
                std::snprintf(buf, sizeof buf, "%.3f/%.3f", best(v), median(v));
            return std::string(buf);
        };
        auto ratio = [](const std::vector<double>& v) {
            char buf[16];
            if (v.empty())
                std::snprintf(buf, sizeof buf, "-");
            else
                std::snprintf(buf, sizeof buf, "%.2f", median(v));
            return std::string(buf);
        };
        std::printf("%-10s %6d  %-13s %-13s %-13s %-13s %6s %6s %6s %9.3f %5.1f MiB\n", s.name,
                    s.mib, cell(r.cat).c_str(), cell(r.pr).c_str(), cell(r.pages).c_str(),
                    cell(r.whole).c_str(), ratio(r.pages_over_cat).c_str(),
                    ratio(r.pr_over_pages).c_str(), ratio(r.whole_over_cat).c_str(),
                    median(r.pages) * 1024.0 / s.mib, r.peak_mib);
        std::fflush(stdout);
    }

    // The targets, on the 1 GiB source (ratios: median of the per-round ratios).
    const Series& big = results[2];
    const Series& nolf = results[3];
    double peak = 0;
    for (const Series& r : results) peak = std::max(peak, r.peak_mib);
    auto verdict = [](bool ok) { return ok ? "met" : "MISSED"; };
    const double ca = median(big.pages_over_cat), bc = median(big.pr_over_pages);
    std::printf("\ntargets on the 1 GiB source:\n");
    std::printf("  page production / cat      %5.2f  (<= 1.3)   %s\n", ca, verdict(ca <= 1.3));
    std::printf("  pr / page production       %5.2f  (>= 10)    %s\n", bc, verdict(bc >= 10));
    if (!big.whole.empty()) {
        const double da = median(big.whole_over_cat);
        std::printf("  whole program in tmux / cat %4.2f  (<= 1.5)   %s  (peak %.1f MiB)\n", da,
                    verdict(da <= 1.5), big.whole_peak_mib);
    } else {
        std::printf("  whole program in tmux / cat  -    (<= 1.5)   not measured\n");
    }
    std::printf("  peak memory                %5.1f MiB (< 16), %.1f MiB on 1 GiB without a line feed   %s\n",
                peak, nolf.peak_mib, verdict(peak < 16));
    const double s64 = median(results[0].pages) * 16, s1024 = median(big.pages);
    std::printf("  linear growth              %.3f s/GiB at 64 MiB, %.3f s/GiB at 1 GiB\n", s64,
                s1024);
    return 0;
}
