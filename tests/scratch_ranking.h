// Points the ranking file into a fresh temporary folder for one test, so
// tests never touch a ranking file of the working directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ranking/ranking_table.h"

// The ranking path is shared by the whole program, so two of these must not overlap: the second
// takes over the path, and whichever ends first puts the default back.
class ScratchRanking {
public:
    ScratchRanking() {
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/pitapita-ranking-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        folder = std::filesystem::canonical(pattern);
        file = folder / "rankingdata.txt";
        SetRankingFilePath(file.string());
    }
    ~ScratchRanking() {
        SetRankingFilePath("rankingdata.txt");
        // With an error_code, remove_all reports a failed removal here instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A copy's destructor would delete the folder while the other object still uses it.
    ScratchRanking(const ScratchRanking&) = delete;
    ScratchRanking& operator=(const ScratchRanking&) = delete;

    std::string Read() const { return ReadFile(file); }
    void Write(const std::string& text) const { WriteFile(file, text); }

    static std::string ReadFile(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the function returns.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // The saves' temporary files in dir, of any process.
    static std::vector<std::string> TemporaryFiles(const std::filesystem::path& dir) {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) names.push_back(name);
        }
        return names;
    }

    std::filesystem::path folder, file;
};
