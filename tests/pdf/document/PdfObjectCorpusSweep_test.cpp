// Every object of every real-world file in the shared corpus is read or refused with the
// program's own exception, never a crash, in the counts the file's manifest line records.
// The files are lexed from the start: each place where "n g obj" stands is read as an object,
// and each stream is decoded.

#include <gtest/gtest.h>

#include <filesystem>
#include <istream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfTextReading.h"
#include "pdf/document/bstreambuf.h"
#include "support/core/V5R_Exception.h"
#include "tests/pdf/document/CorpusManifest.h"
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
    int objects = 0;
    int refused = 0;
    int streams = 0;
    int decodeRefused = 0;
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
        } catch (const V5R_EXCEPTION&) {
            ++counts.refused;
            continue;
        }
        if (value.GetKind() != PdfDirectObj::kStream) continue;
        ++counts.streams;
        try {
            value.GetStream();
        } catch (const V5R_EXCEPTION&) {
            ++counts.decodeRefused;
        }
    }
}

std::string Outcome(const SweepCounts& counts) {
    return "objects " + std::to_string(counts.objects) + ", refused " +
           std::to_string(counts.refused) + ", streams " + std::to_string(counts.streams) +
           ", not decoded " + std::to_string(counts.decodeRefused);
}

TEST(PdfObjectCorpusSweep, EveryFileReadsAsItsManifestRecords) {
    std::filesystem::path corpus = varolis::testing::CorpusDir();
    std::filesystem::path folder = corpus / "pdf";
    if (corpus.empty() || !std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no corpus at " << folder;
    }
    varolis::testing::CorpusManifest manifest("pdf_objects.tsv");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        SweepCounts counts;
        SweepFile(varolis::testing::ScratchDir::Read(entry.path()), counts);
        manifest.Check(entry.path().filename().string(), Outcome(counts));
    }
    manifest.CheckAllSeen();
}

}  // namespace
