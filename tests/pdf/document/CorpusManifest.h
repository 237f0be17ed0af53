#pragma once
// The expected outcome of each file of the shared corpus, one line a file, kept beside the
// tests: the file's name, a tab, and the outcome as the sweep writes it. A sweep compares
// every file with its line, so one file regressing fails; a file that has no line fails too,
// with the line to add. With VAROLIS_MANIFEST_OUT naming a folder, every outcome is also
// appended there to a file of the manifest's name, from which a changed manifest is made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

class CorpusManifest {
public:
    // Reads tests/pdf/document/corpus/<name>; a missing manifest fails the test.
    explicit CorpusManifest(const std::string& name)
        : CorpusManifest(std::filesystem::path("tests") / "pdf" / "document" / "corpus", name) {}
    // Reads <folder>/<name>, the folder given from the source tree's top.
    CorpusManifest(const std::filesystem::path& folder, const std::string& name)
        : path_(SourceDir() / folder / name) {
        std::ifstream in(path_);
        if (!in) ADD_FAILURE() << "no manifest at " << path_;
        std::string line;
        while (std::getline(in, line)) {
            std::size_t tab = line.find('\t');
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            expected_[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }

    // Compares one file's outcome with its line.
    void Check(const std::string& file, const std::string& outcome) {
        seen_[file] = true;
        if (const char* out = std::getenv("VAROLIS_MANIFEST_OUT")) {
            std::ofstream(std::filesystem::path(out) / path_.filename(), std::ios::app)
                << file << '\t' << outcome << '\n';
        }
        auto found = expected_.find(file);
        if (found == expected_.end()) {
            ADD_FAILURE() << file << " is in the corpus but not in " << path_
                          << "; check its outcome and add the line:\n"
                          << file << '\t' << outcome;
            return;
        }
        EXPECT_EQ(outcome, found->second) << file;
    }

    // Lines whose file the corpus no longer has fail as well.
    void CheckAllSeen() const {
        for (const auto& [file, outcome] : expected_) {
            if (!seen_.count(file))
                ADD_FAILURE() << file << " of " << path_ << " is not in the corpus";
        }
    }

    // Every line: file name and outcome.
    const std::map<std::string, std::string>& Expected() const { return expected_; }

private:
    std::filesystem::path path_;
    std::map<std::string, std::string> expected_;
    std::map<std::string, bool> seen_;
};

}  // namespace varolis::testing
