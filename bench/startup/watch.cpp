// Times programs from their start to the mapping of their first top-level
// window, as an X client watching the root window sees it, and their peak
// memory at that moment. Two commands run in turn, A B A B ..., after one
// warm-up run of each; every run is ended once its window is mapped.
//
//   startup_watch RUNS COMMAND_A... -- COMMAND_B...
//
// Prints the median start -> mapped time, processor time until then and peak
// memory of each command, and the medians of the ratios A/B, pair by pair. Needs an X display (DISPLAY);
// bench/startup.sh starts a virtual one.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run
{
    double ms = -1;
    double cpuMs = -1;
    long peakKiB = -1;
};

// Time on a processor of every thread of a process so far, in ms (from the
// scheduler's own accounting, so other load on the machine hardly moves it).
double cpuTime(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            double onCpu = 0;
            if (schedstat >> onCpu)
                ns += onCpu;
        }
        closedir(dir);
    }
    return ns / 1e6;
}

// VmHWM of a process, in KiB (-1 when unreadable).
long peakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

Run runOnce(xcb_connection_t *c, char **argv)
{
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    Run run;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    const auto deadline = start + std::chrono::seconds(30);
    while (run.ms < 0 && clock::now() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped && run.ms < 0) {
                run.ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
                run.peakKiB = peakMemory(pid);
                run.cpuMs = cpuTime(pid);
            }
        }
        if (run.ms < 0)
            poll(&fd, 1, 100);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before its window was mapped\n", argv[0]);
            std::exit(1);
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Whatever the window did while it went away.
    xcb_flush(c);
    while (xcb_generic_event_t *event = xcb_poll_for_event(c))
        std::free(event);
    if (run.ms < 0) {
        std::fprintf(stderr, "%s: no window within 30 s\n", argv[0]);
        std::exit(1);
    }
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    int split = 0;
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            split = i;
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || split < 3 || split + 1 >= argc) {
        std::fprintf(stderr, "usage: %s RUNS COMMAND_A... -- COMMAND_B...\n", argv[0]);
        return 2;
    }
    argv[split] = nullptr;
    char **a = argv + 2;
    char **b = argv + split + 1;

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, it.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    runOnce(c, a);
    runOnce(c, b);
    std::vector<double> msA, msB, cpuA, cpuB, memA, memB, ratio, cpuRatio;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(c, a);
        const Run rb = runOnce(c, b);
        msA.push_back(ra.ms);
        msB.push_back(rb.ms);
        cpuA.push_back(ra.cpuMs);
        cpuB.push_back(rb.cpuMs);
        cpuRatio.push_back(ra.cpuMs / rb.cpuMs);
        memA.push_back(ra.peakKiB / 1024.0);
        memB.push_back(rb.peakKiB / 1024.0);
        ratio.push_back(ra.ms / rb.ms);
    }
    std::printf("A: %s\nB: %s\nmedians of %d runs each   %10s %10s\n", a[0], b[0], runs, "A", "B");
    std::printf("start -> window mapped (ms)  %10.1f %10.1f\n", median(msA), median(msB));
    std::printf("processor time until then (ms)%9.1f %10.1f\n", median(cpuA), median(cpuB));
    std::printf("peak memory at mapping (MiB) %10.1f %10.1f\n", median(memA), median(memB));
    std::printf("ratio A/B, start -> mapped   %10.2f (pair by pair: min %.2f, max %.2f)\n", median(ratio),
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    std::printf("ratio A/B, processor time     %9.2f (pair by pair: min %.2f, max %.2f)\n", median(cpuRatio),
                *std::min_element(cpuRatio.begin(), cpuRatio.end()), *std::max_element(cpuRatio.begin(), cpuRatio.end()));
    xcb_disconnect(c);
    return 0;
}
