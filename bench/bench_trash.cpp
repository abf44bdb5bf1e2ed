// Emptying the Trash against rm -rf on the same trees, in one run:
//   kept:  a folder of N empty subfolders that may not be written (0555),
//          so none of them can be removed; the tree stays as it is and
//          every run meets the same one;
//   wide:  a folder of N empty subfolders that all go, made afresh (not
//          timed) before each run of either.
// Run it without root's overrides (bench/run.sh starts it through setpriv
// when root), or the kept folder is not kept.
//
//   bench_trash PARENT_FOLDER KEPT_N WIDE_N RUNS
// prints one line: kept_s=.. rm_kept_s=.. wide_s=.. rm_wide_s=..
// (medians of RUNS runs, wall seconds).

#include "platform/TreeRemoval.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool makeWide(const std::string& folder, int n, mode_t mode)
{
    if (::mkdir(folder.c_str(), 0755) != 0)
        return false;
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/d%06d", i);
        if (::mkdir((folder + name).c_str(), 0755) != 0)
            return false;
    }
    return ::chmod(folder.c_str(), mode) == 0;
}

double removeTree(const std::string& parent, const char* name)
{
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    QElapsedTimer t;
    t.start();
    Platform::removeTreeAt(fd, QByteArray(name));
    const double s = double(t.nsecsElapsed()) / 1e9;
    ::close(fd);
    return s;
}

double rmRf(const std::string& path)
{
    const char* argv[] = {"rm", "-rf", path.c_str(), nullptr};
    QElapsedTimer t;
    t.start();
    // rm names every entry it cannot remove: not wanted here.
    posix_spawn_file_actions_t quiet;
    ::posix_spawn_file_actions_init(&quiet);
    ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "rm", &quiet, nullptr, const_cast<char* const*>(argv), environ);
    ::posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[(v.size() - 1) / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_trash PARENT_FOLDER KEPT_N WIDE_N RUNS\n");
        return 2;
    }
    const std::string parent = argv[1];
    const int keptN = std::atoi(argv[2]);
    const int wideN = std::atoi(argv[3]);
    const int runs = std::max(1, std::atoi(argv[4]));
    const std::string keptParent = parent + "/kept";
    const std::string kept = keptParent + "/node_modules";

    // The kept tree is made once, writable by nobody; this process cannot
    // change it either, so it is left for the next run.
    ::mkdir(parent.c_str(), 0755);
    struct stat st;
    if (::stat(kept.c_str(), &st) != 0) {
        ::mkdir(keptParent.c_str(), 0755);
        if (!makeWide(kept, keptN, 0555)) {
            std::fprintf(stderr, "cannot make %s\n", kept.c_str());
            return 1;
        }
    }
    std::vector<double> keptS, rmKeptS, wideS, rmWideS;
    for (int i = 0; i < runs; ++i) {
        keptS.push_back(removeTree(keptParent, "node_modules"));
        rmKeptS.push_back(rmRf(kept));
        const std::string wide = parent + "/wide";
        rmRf(wide);
        if (!makeWide(wide, wideN, 0755))
            return 1;
        wideS.push_back(removeTree(parent, "wide"));
        if (!makeWide(wide, wideN, 0755))
            return 1;
        rmWideS.push_back(rmRf(wide));
    }
    std::printf("kept_s=%.4f rm_kept_s=%.4f wide_s=%.4f rm_wide_s=%.4f\n", median(keptS), median(rmKeptS),
                median(wideS), median(rmWideS));
    return 0;
}
