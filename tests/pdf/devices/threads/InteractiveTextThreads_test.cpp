#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pdf/devices/PdfDevice_InteractiveText.h"
#include "tests/pdf/devices/DirectoryPage.h"
#include "tests/pdf/devices/TextPageFixture.h"

namespace {

using varolis::testing::DirectoryPage;
using varolis::testing::TextDocument;

// The keys and texts of a layer's pieces, one line each.
std::string Pieces(PdfDevice_InteractiveText& layer) {
    std::string text;
    for (const auto& [key, piece] : layer.GetPieces()) text += key + " " + piece.GetText() + "\n";
    return text;
}

// Two layers on two threads, each over its own document, extract at several zooms at once; each
// gets what a layer alone gets (no state is shared between layers).
TEST(InteractiveTextThreads, TwoLayersExtractAtOnce) {
    std::vector<std::string> expected;
    {
        TextDocument doc({DirectoryPage()});
        ASSERT_TRUE(doc.IsOpen());
        PdfDevice_InteractiveText layer;
        layer.AttachPage(doc.Page(0));
        for (double zoom : {1.0, 1.5, 2.0}) {
            layer.SetZoom(zoom);
            expected.push_back(Pieces(layer));
        }
    }
    // The documents are opened here (opening installs the page ring process-wide) and each is
    // then used by one thread only.
    TextDocument first({DirectoryPage()});
    TextDocument second({DirectoryPage()});
    ASSERT_TRUE(first.IsOpen() && second.IsOpen());
    TextDocument* docs[] = {&first, &second};
    std::vector<std::vector<std::string>> results(2);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&results, &docs, t] {
            PdfDevice_InteractiveText layer;
            layer.AttachPage(docs[t]->Page(0));
            for (int round = 0; round < 5; ++round) {
                for (double zoom : {1.0, 1.5, 2.0}) {
                    layer.SetZoom(zoom);
                    results[t].push_back(Pieces(layer));
                }
            }
            layer.AttachPage(nullptr);
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> rounds;
    for (int round = 0; round < 5; ++round) rounds.insert(rounds.end(), expected.begin(), expected.end());
    for (const auto& result : results) EXPECT_EQ(result, rounds);
}

}  // namespace
