// Builds the worst case of the duplicate scan, the same tree for the same
// seed: 100 folders holding the same 200 names, every file 512 KiB of real
// data. The 100 files of one name agree in every byte but their last two,
// so their heads and all but two bytes of their tails match. Among them
// two sets of six files are byte-for-byte copies: 400 groups in all and
// 2,000 copies to list. Each name has its own content, so tools that
// compare across names find the same groups.
//
//   bench_gen_dups TARGET_FOLDER [SEED=1]
//
// TARGET_FOLDER must not exist yet (or be empty). Prints a summary.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 100;
constexpr int kNames = 200;
constexpr long kSize = 512 * 1024;
constexpr int kGroupsPerName = 2;
constexpr int kFilesPerGroup = 6;

void makeDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void writeFile(const std::string& path, const std::vector<char>& content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != ssize_t(content.size())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

std::string numbered(const char* prefix, int n, const char* suffix = "")
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%03d%s", prefix, n, suffix);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET_FOLDER [SEED]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::mt19937_64 rng(seed);
    makeDir(root);
    for (int f = 0; f < kFolders; ++f)
        makeDir(root + "/" + numbered("folder", f));

    // Per name: its content, and the two-byte end of the file in each
    // folder. Ends below kFolders are each used once; the copies share
    // one end per group, above that range.
    std::vector<std::vector<char>> contents(kNames, std::vector<char>(kSize));
    std::vector<std::vector<uint16_t>> ends(kNames, std::vector<uint16_t>(kFolders));
    for (int n = 0; n < kNames; ++n) {
        for (size_t i = 0; i < contents[n].size(); i += 8) {
            const uint64_t word = rng();
            for (size_t b = 0; b < 8; ++b)
                contents[n][i + b] = char(word >> (8 * b));
        }
        std::vector<int> folders(kFolders);
        std::iota(folders.begin(), folders.end(), 0);
        std::shuffle(folders.begin(), folders.end(), rng);
        for (int k = 0; k < kFolders; ++k) {
            const int group = k / kFilesPerGroup;
            ends[n][size_t(folders[size_t(k)])] = group < kGroupsPerName ? uint16_t(kFolders + group) : uint16_t(k);
        }
    }

    long long files = 0, bytes = 0;
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = root + "/" + numbered("folder", f);
        for (int n = 0; n < kNames; ++n) {
            std::vector<char>& content = contents[size_t(n)];
            const uint16_t end = ends[size_t(n)][size_t(f)];
            content[kSize - 2] = char(end & 0xff);
            content[kSize - 1] = char(end >> 8);
            writeFile(folder + "/" + numbered("name", n, ".bin"), content);
            ++files;
            bytes += kSize;
        }
    }

    std::printf("home        %s\n", root.c_str());
    std::printf("seed        %llu\n", static_cast<unsigned long long>(seed));
    std::printf("files       %lld of %ld bytes in %d folders\n", files, kSize, kFolders);
    std::printf("data bytes  %lld\n", bytes);
    std::printf("copy groups %d (%d copies to list)\n", kNames * kGroupsPerName,
                kNames * kGroupsPerName * (kFilesPerGroup - 1));
    return 0;
}
