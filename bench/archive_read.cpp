// Reads every file of a game-like folder tree once through the game's file
// layer, loose and then from an archive made by our writer, and prints the
// times and their ratio. The tree: the game's own PNG and MP3 files, several
// copies in nested folders, and font-sized files of packable glyph-like data.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/kit.h"
#include "tools/archive_writer.h"
#include "tools/file_io.h"
#include "tools/folder_tree.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Put(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Glyph-like bytes: runs of coverage values with some noise, as anti-aliased text packs.
Bytes FontLike(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const uint8_t value = rng() % 3 == 0 ? uint8_t(rng()) : (rng() % 2 ? 0 : 255);
        bytes.insert(bytes.end(), 1 + rng() % 12, value);
    }
    bytes.resize(size);
    return bytes;
}

std::vector<std::string> MakeTree(const fs::path& root) {
    std::vector<std::string> paths;
    const fs::path data = fs::path(PITAPITA_SOURCE_DIR) / "data/Resource";
    std::vector<fs::path> assets;
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file()) assets.push_back(e.path());
    std::sort(assets.begin(), assets.end());
    for (int copy = 0; copy < 4; ++copy) {
        for (const fs::path& asset : assets) {
            const std::string relative = "Resource/Set" + std::to_string(copy) + "/" + fs::relative(asset, data).string();
            std::ifstream in(asset, std::ios::binary);
            Put(root / relative, Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
            paths.push_back(relative);
        }
    }
    for (int i = 0; i < 6; ++i) {
        const std::string relative = "Resource/Font/font" + std::to_string(i) + ".dft";
        Put(root / relative, FontLike(150000 + 40000 * i, unsigned(i)));
        paths.push_back(relative);
    }
    return paths;
}

// This thread's CPU time, kernel time included (the machine is shared).
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double SecondsToReadAll(const std::vector<std::string>& paths, size_t* bytes) {
    const double start = CpuSeconds();
    *bytes = 0;
    Bytes content;
    for (const std::string& path : paths) {
        if (!kit::ReadFile(path.c_str(), &content)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(1);
        }
        *bytes += content.size();
    }
    return CpuSeconds() - start;
}

double BestOf(int rounds, const std::vector<std::string>& paths, size_t* bytes) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) best = std::min(best, SecondsToReadAll(paths, bytes));
    return best;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pitapita-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = fs::canonical(pattern);
    const std::vector<std::string> paths = MakeTree(root);

    tools::ArchiveNode tree;
    std::string why;
    if (!tools::ReadFolderTree((root / "Resource").string(), &tree, &why)) return 1;
    tools::ArchiveWriteOptions options;
    options.keyText = PITAPITA_ARCHIVE_KEY;
    options.defaultKeyText = PITAPITA_ARCHIVE_DEFAULT_KEY_TEXT;
    Bytes archive;
    tools::ArchiveWriteStats stats;
    if (!tools::WriteArchive(tree, options, &archive, &stats, &why) ||
        !tools::WriteWholeFile((root / "Resource.resource").string(), archive.data(), archive.size(), &why))
        return 1;

    if (::chdir(root.c_str()) != 0) return 1;
    SetArchiveKey(PITAPITA_ARCHIVE_KEY);
    size_t looseBytes = 0, archiveBytes = 0;
    SetArchiveExtension("none");  // the same layer and path walk, with no archive to find
    SecondsToReadAll(paths, &looseBytes);
    const double loose = BestOf(7, paths, &looseBytes);
    SetArchiveExtension("resource");
    SecondsToReadAll(paths, &archiveBytes);  // the first pass opens the archive and unpacks its tables
    const double packed = BestOf(7, paths, &archiveBytes);

    std::printf("%zu files, %.1f MB; archive %.1f MB (%llu members)\n", paths.size(), double(looseBytes) / 1e6,
                double(archive.size()) / 1e6, static_cast<unsigned long long>(stats.members));
    std::printf("  loose files:   %8.2f ms  (%.0f MB/s)\n", loose * 1e3, double(looseBytes) / loose / 1e6);
    std::printf("  from archive:  %8.2f ms  (%.0f MB/s)\n", packed * 1e3, double(archiveBytes) / packed / 1e6);
    std::printf("  archive / loose: %.2fx (goal: at most 1.20x)\n", packed / loose);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return looseBytes == archiveBytes ? 0 : 1;
}
