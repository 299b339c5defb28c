// The page-production benchmark: times whole processes on generated sources
// and prints the figures that the performance targets are stated in.
//
//   compare DATA_DIR MAKE_SOURCE [--tmux SCRIPT DUOPAGER] -- JOB...
//
// JOB is the command that runs the duplex job (duplex_job.h) on one source,
// "{}" standing for the source's path; it writes the page files beside the
// source.  For each source it runs, interleaved over several rounds so that a
// noisy machine hurts every contender alike, (a) cat SOURCE > OUT and (c) the
// job, each on all the processors this process may use, on two of them and
// on one (taskset); on the 1 GiB text also (b) pr -l66 -o4 SOURCE > OUT and
// (d) the whole program driven through its form in tmux, when a script for
// it is given.  Sources are generated once into DATA_DIR and kept; every
// output is removed after its run.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRounds = 7;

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
    bool cores;    // timed on 2 and 1 processors too
    bool largest;  // the 1 GiB text: pr and the program in tmux too
    int rounds;
};
constexpr Source kSources[] = {
    {"S64.TXT", "text", 64, false, false, kRounds},
    {"S256.TXT", "text", 256, false, false, kRounds},
    {"S1024.TXT", "text", 1024, true, true, kRounds},
    {"NOLF.TXT", "nolf", 1024, false, false, 3},
    {"S4096.TXT", "text", 4096, false, false, 1},
};

// The processors a figure is taken on: all, two, one.
struct Cores {
    const char* label;
    std::string list;  // for taskset -c; empty: all of them, no taskset
};

std::vector<Cores> core_sets() {
    cpu_set_t set;
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) cpus.push_back(c);
    std::vector<Cores> sets{{"all", ""}};
    if (cpus.size() > 2) sets.push_back({"2", std::to_string(cpus[0]) + "," + std::to_string(cpus[1])});
    if (cpus.size() > 1) sets.push_back({"1", std::to_string(cpus[0])});
    return sets;
}

std::vector<std::string> on_cores(const Cores& c, std::vector<std::string> args) {
    if (!c.list.empty()) args.insert(args.begin(), {"taskset", "-c", c.list});
    return args;
}

// Times for one set of processors.
struct Series {
    std::vector<double> cat, job, job_over_cat;
    double peak_mib = 0;
};

struct Results {
    std::vector<Series> by_cores;
    std::vector<double> pr, pr_over_job, whole, whole_over_cat;
    double whole_peak_mib = 0;
};

void remove_outputs(const std::string& dir, const Source& s) {
    const std::string stem = dir + "/" + std::string(s.name).substr(0, std::string(s.name).find('.'));
    ::unlink((dir + "/OUT").c_str());
    ::unlink((stem + ".odd").c_str());
    ::unlink((stem + ".evn").c_str());
}

std::vector<std::string> job_for(const std::vector<std::string>& job, const std::string& src) {
    std::vector<std::string> args = job;
    for (std::string& a : args)
        if (a == "{}") a = src;
    return args;
}

std::string cell(const std::vector<double>& v) {
    char buf[32];
    if (v.empty())
        std::snprintf(buf, sizeof buf, "-");
    else
        std::snprintf(buf, sizeof buf, "%.3f/%.3f", best(v), median(v));
    return buf;
}

std::string ratio(const std::vector<double>& v) {
    char buf[16];
    if (v.empty())
        std::snprintf(buf, sizeof buf, "-");
    else
        std::snprintf(buf, sizeof buf, "%.2f", median(v));
    return buf;
}

int usage() {
    std::fprintf(stderr, "usage: compare DATA_DIR MAKE_SOURCE [--tmux SCRIPT DUOPAGER] -- JOB...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string dir = argv[1];
    const std::string make_source = argv[2];
    int k = 3;
    std::string tmux_script, duopager;
    if (std::strcmp(argv[k], "--tmux") == 0 && k + 2 < argc) {
        tmux_script = argv[k + 1];
        duopager = argv[k + 2];
        k += 3;
    }
    if (k >= argc || std::strcmp(argv[k], "--") != 0 || k + 1 >= argc) return usage();
    const std::vector<std::string> job(argv + k + 1, argv + argc);
    const std::string null_out = "/dev/null";

    // Sources: generated once.  Outputs need a little more than the largest.
    double needed = 5;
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

    const std::vector<Cores> cores = core_sets();
    std::printf("\nwhole processes, interleaved rounds; times in seconds, best/median; "
                "ratios: median of the rounds' ratios\n");
    std::printf("(a) cat SRC > OUT   (b) pr -l66 -o4 SRC > OUT   (c) the job: ");
    for (const std::string& a : job) std::printf("%s ", a.c_str());
    std::printf("\n(d) the program typed in tmux; cores: all, or 2 and 1 by taskset\n\n");
    std::printf("%-10s %5s %4s  %-13s %-13s %6s %9s %9s\n", "source", "MiB", "cpu", "(a) cat",
                "(c) job", "c/a", "c s/GiB", "c peak");

    std::vector<Results> results(std::size(kSources));
    for (std::size_t n = 0; n < std::size(kSources); ++n) {
        const Source& s = kSources[n];
        const std::string src = dir + "/" + s.name;
        const std::string out = dir + "/OUT";
        Results& r = results[n];
        const std::size_t sets = s.cores ? cores.size() : 1;
        r.by_cores.resize(sets);
        for (int round = 0; round < s.rounds; ++round) {
            for (std::size_t c = 0; c < sets; ++c) {
                Series& series = r.by_cores[c];
                remove_outputs(dir, s);
                const Run a = run(on_cores(cores[c], {"cat", src}), out);
                remove_outputs(dir, s);
                const Run j = run(on_cores(cores[c], job_for(job, src)), null_out);
                remove_outputs(dir, s);
                if (!a.ok || !j.ok) {
                    std::fprintf(stderr, "bench: a run on %s failed\n", s.name);
                    return 1;
                }
                series.cat.push_back(a.seconds);
                series.job.push_back(j.seconds);
                series.job_over_cat.push_back(j.seconds / a.seconds);
                series.peak_mib = std::max(series.peak_mib, j.peak_mib);
            }
            if (!s.largest) continue;
            const Run b = run({"pr", "-l66", "-o4", src}, out);
            remove_outputs(dir, s);
            if (!b.ok) {
                std::fprintf(stderr, "bench: pr on %s failed\n", s.name);
                return 1;
            }
            r.pr.push_back(b.seconds);
            r.pr_over_job.push_back(b.seconds / r.by_cores[0].job.back());
            if (tmux_script.empty()) continue;
            Run d = run({tmux_script, duopager, dir, s.name}, dir + "/TMUX.OUT", true);
            double secs = 0, peak = 0;
            d.ok = d.ok && std::sscanf(d.output.c_str(), "%lf %lf", &secs, &peak) == 2;
            ::unlink((dir + "/TMUX.OUT").c_str());
            remove_outputs(dir, s);
            if (!d.ok) {
                std::fprintf(stderr, "bench: the run in tmux failed: %s\n", d.output.c_str());
                continue;
            }
            r.whole.push_back(secs);
            r.whole_over_cat.push_back(secs / r.by_cores[0].cat.back());
            r.whole_peak_mib = std::max(r.whole_peak_mib, peak / 1024.0);
        }
        for (std::size_t c = 0; c < sets; ++c) {
            const Series& series = r.by_cores[c];
            std::printf("%-10s %5d %4s  %-13s %-13s %6s %9.3f %5.1f MiB\n", s.name, s.mib,
                        cores[c].label, cell(series.cat).c_str(), cell(series.job).c_str(),
                        ratio(series.job_over_cat).c_str(), median(series.job) * 1024.0 / s.mib,
                        series.peak_mib);
        }
        if (s.largest) {
            std::printf("%-10s %5d %4s  (b) pr %-13s pr/c %s\n", s.name, s.mib, "all",
                        cell(r.pr).c_str(), ratio(r.pr_over_job).c_str());
            if (!r.whole.empty())
                std::printf("%-10s %5d %4s  (d) tmux %-11s d/a %s  peak %.1f MiB\n", s.name,
                            s.mib, "all", cell(r.whole).c_str(), ratio(r.whole_over_cat).c_str(),
                            r.whole_peak_mib);
        }
        std::fflush(stdout);
    }

    // The targets, on the 1 GiB text.
    const Results& big = results[2];
    auto verdict = [](bool ok) { return ok ? "met" : "MISSED"; };
    auto cores_ratio = [&](const char* label) {
        for (std::size_t c = 0; c < big.by_cores.size(); ++c)
            if (std::strcmp(cores[c].label, label) == 0) return median(big.by_cores[c].job_over_cat);
        return 0.0;
    };
    const double all = cores_ratio("all"), two = cores_ratio("2"), one = cores_ratio("1");
    const double pr = median(big.pr_over_job);
    std::printf("\ntargets on the 1 GiB text:\n");
    std::printf("  job / cat, all cores         %5.2f  (<= 1.0)  %s\n", all, verdict(all <= 1.0));
    std::printf("  pr / job                     %5.1f  (>= 25)   %s\n", pr, verdict(pr >= 25));
    if (two > 0)
        std::printf("  job / cat, 2 cores           %5.2f  (<= 1.3)  %s\n", two, verdict(two <= 1.3));
    if (one > 0) std::printf("  job / cat, 1 core            %5.2f\n", one);
    if (!big.whole.empty()) {
        const double d = median(big.whole_over_cat);
        std::printf("  whole program in tmux / cat  %5.2f  (<= 1.3)  %s\n", d, verdict(d <= 1.3));
    } else {
        std::printf("  whole program in tmux / cat    -    (<= 1.3)  not measured\n");
    }
    double peak = big.whole_peak_mib;
    for (const Results& r : results)
        for (const Series& series : r.by_cores) peak = std::max(peak, series.peak_mib);
    std::printf("  peak memory, any source      %5.1f MiB (<= 16)  %s\n", peak, verdict(peak <= 16));
    std::printf("  time per GiB                 %.3f / %.3f / %.3f s at 64 MiB / 256 MiB / 1 GiB\n",
                median(results[0].by_cores[0].job) * 16, median(results[1].by_cores[0].job) * 4,
                median(big.by_cores[0].job));
    return 0;
}
