// Every object of every real-world file in the shared corpus is read or refused with the
// program's own exception, never a crash. The files are lexed from the start: each place
// where "n g obj" stands is read as an object, and each stream is decoded.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <istream>
#include <map>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfTextReading.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScratchDir.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Start of "n g obj" whose keyword begins at `at`, or npos.
std::size_t ObjectHeaderStart(const std::string& file, std::size_t at) {
    std::size_t end = at + 3;
    if (end < file.size() && !IsPdfDelimiter(static_cast<unsigned char>(file[end]))) {
        return std::string::npos;
    }
    std::size_t j = at;
    auto skip = [&](auto predicate) {
        std::size_t from = j;
        while (j > 0 && predicate(file[j - 1])) --j;
        return j != from;
    };
    auto white = [](char c) { return IsPdfWhiteSpace(static_cast<unsigned char>(c)); };
    if (!skip(white) || !skip(IsDigit) || !skip(white) || !skip(IsDigit)) return std::string::npos;
    if (j > 0 && !IsPdfDelimiter(static_cast<unsigned char>(file[j - 1]))) return std::string::npos;
    return j;
}

struct SweepCounts {
    int files = 0;
    int objects = 0;
    int streams = 0;
    int decoded = 0;
    std::map<std::string, int> refused;
    std::map<std::string, int> decodeRefused;
};

void SweepFile(const std::string& file, SweepCounts& counts) {
    for (std::size_t at = file.find("obj"); at != std::string::npos;
         at = file.find("obj", at + 3)) {
        std::size_t start = ObjectHeaderStart(file, at);
        if (start == std::string::npos) continue;
        std::string copy = file.substr(start);
        bstreambuf buffer(copy.data(), copy.size());
        std::istream in(&buffer);
        PdfDirectObj value;
        try {
            for (int i = 0; i < 3; ++i) value.Read(in);
            value.Read(in);
            ++counts.objects;
        } catch (const V5R_EXCEPTION& e) {
            ++counts.refused[e.what()];
            continue;
        }
        if (value.GetKind() != PdfDirectObj::kStream) continue;
        ++counts.streams;
        try {
            value.GetStream();
            ++counts.decoded;
        } catch (const V5R_EXCEPTION& e) {
            std::string text = e.what();
            ++counts.decodeRefused[text.substr(0, text.find(" - no "))];
        }
    }
}

TEST(PdfObjectCorpusSweep, ReadsOrRefusesEveryObjectOfEveryFile) {
    std::filesystem::path corpus = varolis::testing::CorpusDir();
    std::filesystem::path folder = corpus / "pdf";
    if (corpus.empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    SweepCounts counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++counts.files;
        SweepFile(varolis::testing::ScratchDir::Read(entry.path()), counts);
    }
    EXPECT_GT(counts.files, 0);
    EXPECT_GT(counts.objects, 0);
    std::cout << "files " << counts.files << ", objects read " << counts.objects << ", streams "
              << counts.streams << ", decoded " << counts.decoded << "\n";
    for (const auto& [text, n] : counts.refused)
        std::cout << "  refused " << n << ": " << text << "\n";
    for (const auto& [text, n] : counts.decodeRefused) {
        std::cout << "  not decoded " << n << ": " << text << "\n";
    }
}

}  // namespace
