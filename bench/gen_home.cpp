// Builds a synthetic home folder for the benchmarks, the same tree for the
// same seed: nested folders, node_modules-like deep trees, sparse large
// files, installers and bundles, groups of copies with one name and size
// (and look-alikes that differ in the head or only in the tail), hidden
// folders, excluded folders, hard links, a link to a folder, a link loop
// and a dangling link.
//
//   bench_gen TARGET_FOLDER [FILES=300000] [SEED=1]
//
// TARGET_FOLDER must not exist yet (or be empty). Prints a summary.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Gen {
    std::mt19937_64 rng;
    std::string root;
    std::vector<std::string> folders;      // relative, walked by the engines
    std::vector<std::string> quietFolders; // hidden or excluded ones
    std::vector<char> noise;
    long files = 0;
    long long bytes = 0;
    long long sparseBytes = 0;
    long dupGroups = 0;
    long installers = 0;

    explicit Gen(uint64_t seed) : rng(seed), noise(1 << 22)
    {
        for (char& c : noise)
            c = char(rng());
    }

    uint64_t below(uint64_t n) { return n == 0 ? 0 : rng() % n; }

    std::string abs(const std::string& rel) const { return rel.empty() ? root : root + "/" + rel; }

    void mkdirs(const std::string& rel)
    {
        std::string path = root;
        size_t start = 0;
        while (start <= rel.size()) {
            const size_t slash = rel.find('/', start);
            const std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            path += "/" + part;
            if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
                std::perror(path.c_str());
                std::exit(1);
            }
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }

    // A file of `size` bytes taken from the noise at `offset`.
    void write(const std::string& rel, long long size, uint64_t offset)
    {
        const std::string path = abs(rel);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        long long left = size;
        uint64_t at = offset % noise.size();
        while (left > 0) {
            const long long chunk = std::min<long long>(left, static_cast<long long>(noise.size() - at));
            if (::write(fd, noise.data() + at, size_t(chunk)) != chunk) {
                std::perror(path.c_str());
                std::exit(1);
            }
            left -= chunk;
            at = 0;
        }
        ::close(fd);
        ++files;
        bytes += size;
    }

    // A file with `tag` written at `at` (head or tail) over `base` content.
    void writeTagged(const std::string& rel, long long size, uint64_t base, const std::string& tag, long long at)
    {
        write(rel, size, base);
        const int fd = ::open(abs(rel).c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (::pwrite(fd, tag.data(), tag.size(), off_t(at)) < 0)
                std::perror("pwrite");
            ::close(fd);
        }
    }

    void sparse(const std::string& rel, long long size)
    {
        const std::string path = abs(rel);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, off_t(size)) != 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        ::close(fd);
        ++files;
        sparseBytes += size;
    }

    long long smallSize()
    {
        const uint64_t r = below(100);
        if (r < 50)
            return static_cast<long long>(below(512));
        if (r < 90)
            return 512 + static_cast<long long>(below(4096));
        return 4096 + static_cast<long long>(below(12288));
    }

    void link(const std::string& target, const std::string& rel)
    {
        if (::symlink(target.c_str(), abs(rel).c_str()) != 0)
            std::perror(rel.c_str());
    }
};

const char* const kTops[] = {"Documents", "Projects", "Downloads", "Pictures", "Music", "Movies", "Desktop", "work", "src"};
const char* const kExt[] = {"txt", "md", "json", "js", "py", "cpp", "h", "png", "jpg", "log", "csv", "bin"};
const char* const kInstallerExt[] = {"dmg", "pkg", "zip", "tar.gz", "tgz", "7z", "iso", "xz"};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET_FOLDER [FILES] [SEED]\n", argv[0]);
        return 2;
    }
    const long target = argc > 2 ? std::atol(argv[2]) : 300000;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    Gen g(seed);
    g.root = argv[1];
    if (::mkdir(g.root.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(g.root.c_str());
        return 1;
    }

    // Top folders, hidden and excluded ones among them.
    for (const char* top : kTops) {
        g.mkdirs(top);
        g.folders.push_back(top);
    }
    for (const char* quiet : {"Library/Caches", "Library/Application Support", "node_modules", ".cache", ".config",
                              ".local/share", ".npm/_cacache", ".vscode/extensions"}) {
        g.mkdirs(quiet);
        g.quietFolders.push_back(quiet);
    }

    // Nested folders: about one folder per ten files.
    const long folderCount = std::max(50L, target / 10);
    for (long i = 0; i < folderCount; ++i) {
        const bool quiet = g.below(100) < 12;
        std::vector<std::string>& pool = quiet ? g.quietFolders : g.folders;
        const std::string& parent = pool[g.below(pool.size())];
        std::string name = "d" + std::to_string(i);
        const uint64_t kind = g.below(100);
        if (kind < 3)
            name = ".hidden" + std::to_string(i);
        else if (kind < 5)
            name = "build";
        const std::string rel = parent + "/" + name;
        g.mkdirs(rel);
        (name[0] == '.' ? g.quietFolders : pool).push_back(rel);
    }

    // node_modules-like trees in projects: deep chains of small packages.
    const long projects = std::max(4L, target / 20000);
    long nodeFiles = 0;
    const long nodeBudget = target / 4;
    for (long p = 0; p < projects && nodeFiles < nodeBudget; ++p) {
        std::string base = "Projects/app" + std::to_string(p) + "/node_modules";
        g.mkdirs(base);
        std::vector<std::string> frontier{base};
        while (!frontier.empty() && nodeFiles < nodeBudget / projects * (p + 1)) {
            const std::string here = frontier.back();
            frontier.pop_back();
            const int packages = 2 + int(g.below(5));
            for (int k = 0; k < packages; ++k) {
                const std::string pkg = here + "/pkg" + std::to_string(g.below(100000));
                g.mkdirs(pkg + "/lib");
                g.write(pkg + "/package.json", 200 + static_cast<long long>(g.below(800)), g.rng());
                g.write(pkg + "/index.js", g.smallSize(), g.rng());
                g.write(pkg + "/README.md", g.smallSize(), g.rng());
                for (int f = 0; f < 4; ++f)
                    g.write(pkg + "/lib/m" + std::to_string(f) + ".js", g.smallSize(), g.rng());
                nodeFiles += 7;
                if (pkg.size() < 900 && g.below(100) < 45) {
                    g.mkdirs(pkg + "/node_modules");
                    frontier.push_back(pkg + "/node_modules");
                }
            }
        }
    }

    // Groups of copies: one name and size (>= 256 KiB), same content;
    // look-alikes with the same name and size differ in the head or only
    // in the tail.
    const long groups = std::max(20L, target / 2000);
    for (long i = 0; i < groups; ++i) {
        const long long size = 262144 + static_cast<long long>(g.below(3 * 262144));
        const uint64_t base = g.rng();
        const std::string name = "copy" + std::to_string(i) + ".bin";
        const int copies = 2 + int(g.below(3));
        for (int c = 0; c < copies; ++c) {
            const std::string& folder = g.folders[g.below(g.folders.size())];
            g.write(folder + "/" + name, size, base);
        }
        const uint64_t lookAlike = g.below(3);
        const std::string& folder = g.folders[g.below(g.folders.size())];
        if (lookAlike == 1)
            g.writeTagged(folder + "/" + name, size, base, "HEAD-DIFFERS", 0);
        else if (lookAlike == 2)
            g.writeTagged(folder + "/" + name, size, base, "TAIL-DIFFERS", size - 16);
        ++g.dupGroups;
    }
    // Copies inside hidden and excluded folders (never compared).
    for (size_t i = 0; i < 10 && i < g.quietFolders.size(); ++i)
        g.write(g.quietFolders[i] + "/copy0-hidden.bin", 300000, 12345);

    // Installers, archives and bundles.
    const long installerCount = std::max(40L, target / 1000);
    for (long i = 0; i < installerCount; ++i) {
        const std::string& folder = i % 3 == 0 ? std::string("Downloads") : g.folders[g.below(g.folders.size())];
        const char* ext = kInstallerExt[g.below(sizeof kInstallerExt / sizeof *kInstallerExt)];
        g.write(folder + "/setup" + std::to_string(i) + "." + ext, 10000 + static_cast<long long>(g.below(200000)), g.rng());
        ++g.installers;
    }
    for (long i = 0; i < std::max(5L, target / 20000); ++i) {
        const std::string app = (i % 2 ? std::string("Downloads") : g.folders[g.below(g.folders.size())]) + "/Tool" +
                                std::to_string(i) + ".app/Contents";
        g.mkdirs(app + "/MacOS");
        g.mkdirs(app + "/Resources");
        g.write(app + "/MacOS/tool", 50000 + static_cast<long long>(g.below(500000)), g.rng());
        for (int r = 0; r < 20; ++r)
            g.write(app + "/Resources/r" + std::to_string(r) + ".dat", g.smallSize(), g.rng());
        ++g.installers;
    }

    // Large files, sparse so they cost no disk: some where the walks look,
    // some where they must not.
    const long bigCount = std::max(12L, target / 10000);
    for (long i = 0; i < bigCount; ++i) {
        const long long size = (50LL << 20) + static_cast<long long>(g.below(4000LL << 20));
        const bool quiet = i % 5 == 0;
        const std::vector<std::string>& pool = quiet ? g.quietFolders : g.folders;
        g.sparse(pool[g.below(pool.size())] + "/big" + std::to_string(i) + ".img", size);
    }

    // Links: a folder link, a loop to an ancestor, a dangling link, links
    // to files, hard links.
    g.link("../Documents", "Projects/docs-link");
    g.link("..", "work/loop-up");
    g.link(g.root, "src/loop-home");
    g.link("nowhere-at-all", "Desktop/dangling");
    g.link("../Downloads/setup0.dmg", "Desktop/setup-link.dmg");
    for (int i = 0; i < 20; ++i) {
        const std::string from = "Documents/hard" + std::to_string(i) + ".bin";
        g.write(from, 300000, 777 + uint64_t(i));
        const std::string to = g.folders[g.below(g.folders.size())] + "/hard" + std::to_string(i) + ".bin";
        if (::link(g.abs(from).c_str(), g.abs(to).c_str()) != 0)
            std::perror(to.c_str());
    }

    // Fill up with ordinary small files.
    std::vector<std::string> all = g.folders;
    all.insert(all.end(), g.quietFolders.begin(), g.quietFolders.end());
    long serial = 0;
    while (g.files < target) {
        const std::string& folder = all[g.below(all.size())];
        const int burst = 1 + int(g.below(12));
        for (int k = 0; k < burst && g.files < target; ++k) {
            const char* ext = kExt[g.below(sizeof kExt / sizeof *kExt)];
            const std::string name = (g.below(50) == 0 ? "." : "") + std::string("f") + std::to_string(serial++) + "." + ext;
            g.write(folder + "/" + name, g.smallSize(), g.rng());
        }
    }

    std::printf("home        %s\n", g.root.c_str());
    std::printf("seed        %llu\n", static_cast<unsigned long long>(seed));
    std::printf("files       %ld\n", g.files);
    std::printf("folders     %zu\n", g.folders.size() + g.quietFolders.size());
    std::printf("data bytes  %lld\n", g.bytes);
    std::printf("sparse      %lld bytes in %ld large files\n", g.sparseBytes, bigCount);
    std::printf("copy groups %ld\n", g.dupGroups);
    std::printf("installers  %ld\n", g.installers);
    return 0;
}
