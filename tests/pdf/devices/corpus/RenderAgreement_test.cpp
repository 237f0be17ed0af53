// Page 1 of each file listed in render_agreement.tsv (a fixed third of the shared corpus,
// every third file by name, so that the shards stay short), rendered at 150 dpi by render_page (the
// off-screen image device), pdftoppm and mutool, each as its own process. Against each peer
// the mean absolute channel difference is measured on the raw pictures, and the share of
// pixels differing by more than 64 in a channel after a 3x3 box blur of both (which absorbs
// one-pixel edge shifts and anti-aliasing). A file agrees when, against at least one peer, the
// mean is at most 4 and the share at most 1 per cent.
//
// Outcomes: "agree", "disagree", "fail" (render_page gave no picture); with " unrated" added
// when not both peers render the page. Each file's figures, and whether the peers agree with
// each other, go to the test's output. Files are spread over shards run side by side. A line
// that does not agree carries its cause, which the shards keep as it stands and the cause test
// holds to the fixed list below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/pdf/document/CorpusManifest.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/Peers.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
namespace images = varolis::testing::images;
using varolis::testing::CorpusManifest;
using varolis::testing::ScratchDir;

constexpr int kShards = 8;
constexpr double kMeanLimit = 4;
constexpr double kShareLimit = 0.01;
constexpr int kFarDifference = 64;
// Pictures whose sizes differ by more than this (our width is a multiple of 4) disagree.
constexpr int kSizeSlack = 4;
constexpr const char kSeconds[] = "120";
const fs::path kManifestFolder = fs::path("tests") / "pdf" / "devices" / "corpus";
constexpr const char kManifest[] = "render_agreement.tsv";

// What the renderer leaves out by design, each named in the README's list of what the system
// does not do; "open-fault" marks a fault not mended yet, whose file the README names.
constexpr std::string_view kCauses[] = {
    "jbig2",           "jpx",           "soft-mask",       "transparency-group",
    "encrypted",       "damaged-xref",  "damaged-object",  "damaged-content",
    "function-shading", "mesh-shading", "annotation-appearance", "substitute-face",
    "calculator-function",
};
constexpr std::string_view kOpenFault = "open-fault";

// A manifest value split into the outcome and the cause after it (empty when none).
std::pair<std::string, std::string> OutcomeAndCause(const std::string& value) {
    const std::size_t tab = value.find('\t');
    if (tab == std::string::npos) return {value, {}};
    return {value.substr(0, tab), value.substr(tab + 1)};
}

// Runs a renderer under a time limit; its picture, or none when it failed.
std::optional<images::Pnm> RunRenderer(std::vector<std::string> argv, const fs::path& picture) {
    argv.insert(argv.begin(), {"timeout", kSeconds});
    if (varolis::testing::RunProgram(argv) != 0 || !fs::exists(picture)) return std::nullopt;
    try {
        images::Pnm pnm = images::ReadPnm(picture);
        if (pnm.channels != 3 || pnm.width < 1 || pnm.height < 1) return std::nullopt;
        return pnm;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A 3x3 box blur of a w x h RGB crop of a picture (edges average what they have), summed
// along rows first and then down the columns.
std::vector<int> Blur(const images::Pnm& pnm, int width, int height) {
    const auto at = [width](int x, int y) { return (static_cast<std::size_t>(y) * width + x) * 3; };
    std::vector<int> rows(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &pnm.samples[static_cast<std::size_t>(y) * pnm.width * 3];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = row[x * 3 + c];
                if (x > 0) sum += row[(x - 1) * 3 + c];
                if (x + 1 < width) sum += row[(x + 1) * 3 + c];
                rows[at(x, y) + c] = sum;
            }
        }
    }
    std::vector<int> out(rows.size());
    for (int y = 0; y < height; ++y) {
        const int high = std::min(y + 1, height - 1) - std::max(y - 1, 0) + 1;
        for (int x = 0; x < width; ++x) {
            const int count = high * (std::min(x + 1, width - 1) - std::max(x - 1, 0) + 1);
            for (int c = 0; c < 3; ++c) {
                int sum = rows[at(x, y) + c];
                if (y > 0) sum += rows[at(x, y - 1) + c];
                if (y + 1 < height) sum += rows[at(x, y + 1) + c];
                out[at(x, y) + c] = sum / count;
            }
        }
    }
    return out;
}

struct Difference {
    double mean = 0;
    double share = 0;
    bool Agrees() const { return mean <= kMeanLimit && share <= kShareLimit; }
};

std::optional<Difference> Compare(const images::Pnm& ours, const images::Pnm& theirs) {
    if (std::abs(ours.width - theirs.width) > kSizeSlack ||
        std::abs(ours.height - theirs.height) > kSizeSlack) {
        return std::nullopt;
    }
    const int width = std::min(ours.width, theirs.width);
    const int height = std::min(ours.height, theirs.height);
    double total = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * 3; ++x) {
            total += std::abs(ours.samples[static_cast<std::size_t>(y) * ours.width * 3 + x] -
                              theirs.samples[static_cast<std::size_t>(y) * theirs.width * 3 + x]);
        }
    }
    const std::vector<int> a = Blur(ours, width, height);
    const std::vector<int> b = Blur(theirs, width, height);
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
        if (worst > kFarDifference) ++far;
    }
    const double pixels = static_cast<double>(width) * height;
    return Difference{total / (pixels * 3), static_cast<double>(far) / pixels};
}

std::string Describe(const std::optional<Difference>& d) {
    if (!d) return "size differs";
    std::ostringstream text;
    text << "mean " << d->mean << ", far " << d->share * 100 << "%";
    return text.str();
}

// Renders one file three ways and answers its outcome; the figures go to the test's output.
std::string Outcome(const fs::path& file, const fs::path& scratch) {
    const fs::path ours = scratch / "ours.ppm";
    const fs::path poppler = scratch / "pdftoppm";
    const fs::path mupdf = scratch / "mutool.ppm";
    for (const fs::path& old : {ours, fs::path(poppler.string() + ".ppm"), mupdf})
        fs::remove(old);
    const auto mine = RunRenderer({VAROLIS_RENDER_PAGE, file.string(), "1", "150", ours.string()}, ours);
    const auto first = RunRenderer({"pdftoppm", "-r", "150", "-f", "1", "-l", "1", "-singlefile",
                                    file.string(), poppler.string()},
                                   poppler.string() + ".ppm");
    const auto second = RunRenderer(
        {"mutool", "draw", "-q", "-r", "150", "-c", "rgb", "-o", mupdf.string(), file.string(), "1"},
        mupdf);
    const std::string rating = first && second ? "" : " unrated";
    // The peers against each other, for the README's figure beside ours.
    std::string peers;
    if (first && second) {
        const std::optional<Difference> d = Compare(*first, *second);
        peers = std::string(" peers ") + (d && d->Agrees() ? "agree" : "disagree") + ": " +
                Describe(d) + ";";
    }
    if (!mine) {
        std::cout << file.filename().string() << '\t' << "fail" + rating << '\t' << peers << "\n";
        return "fail" + rating;
    }
    bool agrees = false;
    std::string figures;
    for (const auto& [name, peer] : {std::pair{"pdftoppm", &first}, std::pair{"mutool", &second}}) {
        if (!*peer) continue;
        const std::optional<Difference> d = Compare(*mine, **peer);
        agrees = agrees || (d && d->Agrees());
        figures += std::string(" ") + name + ": " + Describe(d) + ";";
    }
    const std::string outcome = (agrees ? "agree" : "disagree") + rating;
    std::cout << file.filename().string() << '\t' << outcome << '\t' << figures << peers << "\n";
    return outcome;
}

class RenderAgreement : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (const char* tool : {"pdftoppm", "mutool", "timeout"}) {
            VAROLIS_REQUIRE_PEER(varolis::testing::OnPath(tool), tool);
        }
        folder_ = varolis::testing::CorpusDir() / "pdf";
        if (varolis::testing::CorpusDir().empty() || !fs::is_directory(folder_))
            GTEST_SKIP() << "the shared corpus is not present";
    }
    fs::path folder_;
};

TEST_P(RenderAgreement, FilesOfTheShardMatchTheManifest) {
    CorpusManifest manifest(kManifestFolder, kManifest);
    ScratchDir scratch;
    int index = 0;
    for (const auto& [name, expected] : manifest.Expected()) {
        if (index++ % kShards != GetParam()) continue;
        const fs::path file = folder_ / name;
        if (!fs::exists(file)) {
            ADD_FAILURE() << name << " of the manifest is not in the corpus";
            continue;
        }
        const std::string cause = OutcomeAndCause(expected).second;
        manifest.Check(name, Outcome(file, scratch.path()) + (cause.empty() ? "" : "\t" + cause));
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, RenderAgreement, ::testing::Range(0, kShards));

// The shards hold every file to its line; the figure in docs/FIGURES.md (files that agree of the
// files both peers render) must be the manifest's, so a changed manifest changes it too.
TEST(RenderAgreementFigure, TheFiguresGiveTheManifestsFigure) {
    CorpusManifest manifest(kManifestFolder, kManifest);
    int rated = 0;
    int agreeing = 0;
    for (const auto& [name, outcome] : manifest.Expected()) {
        if (outcome.find("unrated") != std::string::npos) continue;
        ++rated;
        if (OutcomeAndCause(outcome).first == "agree") ++agreeing;
    }
    const std::string figures =
        ScratchDir::Read(varolis::testing::SourceDir() / "docs" / "FIGURES.md");
    const std::string figure = "**" + std::to_string(agreeing) + " of the " +
                               std::to_string(rated) + " files that both peers render agree";
    EXPECT_NE(figures.find(figure), std::string::npos) << "docs/FIGURES.md should say " << figure;
}

// Every file that does not agree says why, with a cause the renderer leaves out by design and
// the README names, or as an open fault whose file the README names.
TEST(RenderAgreementCauses, EveryDisagreementHasACauseTheReadmeNames) {
    CorpusManifest manifest(kManifestFolder, kManifest);
    const std::string readme = ScratchDir::Read(varolis::testing::SourceDir() / "README.md");
    for (const auto& [name, value] : manifest.Expected()) {
        SCOPED_TRACE(name);
        const auto [outcome, cause] = OutcomeAndCause(value);
        if (outcome.starts_with("agree")) {
            EXPECT_TRUE(cause.empty()) << "a file that agrees has no cause";
            continue;
        }
        if (cause == kOpenFault) {
            EXPECT_NE(readme.find(name), std::string::npos) << "README.md should name " << name;
            continue;
        }
        EXPECT_NE(std::find(std::begin(kCauses), std::end(kCauses), cause), std::end(kCauses))
            << "not a cause the renderer leaves out: \"" << cause << '"';
        EXPECT_NE(readme.find("`" + cause + "`"), std::string::npos)
            << "README.md should name the cause `" << cause << '`';
    }
}

}  // namespace
