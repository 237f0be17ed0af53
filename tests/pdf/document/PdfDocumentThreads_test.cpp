// Objects fetched from several threads at once: every fetch takes its turn on the document's
// one stream, every entry access takes the table's lock, and an object a background reader
// fetched lives until the reader ends, however soon the owner thread unloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

constexpr int kThreads = 8;
constexpr int kStreams = 120;
constexpr int kFirstStream = 10;
constexpr int kFirstLength = kFirstStream + kStreams;

// One page, then streams whose /Length is an object of its own, so reading each stream
// fetches another object on the way; the catalogue lists the streams, so a writer keeps them.
std::string ManyObjects() {
    PdfFixture fixture;
    std::string streams;
    for (int i = 0; i < kStreams; ++i) streams += std::to_string(kFirstStream + i) + " 0 R ";
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R /Streams [" + streams + "] >>");
    fixture.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    fixture.Add(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    for (int i = 0; i < kStreams; ++i) {
        std::string data = "stream number " + std::to_string(i);
        fixture.Add(kFirstStream + i, "<< /N " + std::to_string(i) + " /Length " +
                                          std::to_string(kFirstLength + i) + " 0 R >>\nstream\n" +
                                          data + "\nendstream");
        fixture.Add(kFirstLength + i, std::to_string(data.size()));
    }
    fixture.SetTrailer("/Root 1 0 R");
    return fixture.Build();
}

// Fetches every stream, each thread starting somewhere else, and answers how many came back
// wrong; the objects are checked only after all are fetched, so they must still be alive.
int FetchAll(PdfXrefTable& table, int start) {
    std::vector<PdfDirectObj*> fetched(kStreams, nullptr);
    int wrong = 0;
    for (int k = 0; k < kStreams; ++k) {
        int i = (start + k) % kStreams;
        try {
            fetched[i] = table.FetchObject(kFirstStream + i, 0);
        } catch (const V5R_EXCEPTION&) {
            ++wrong;
        }
    }
    for (int i = 0; i < kStreams; ++i) {
        PdfDirectObj* stream = fetched[i];
        bool right = stream && stream->GetKind() == PdfDirectObj::kStream && stream->Get("/N") &&
                     stream->Get("/N")->GetInteger() == i &&
                     stream->GetStreamData() == "stream number " + std::to_string(i);
        wrong += right ? 0 : 1;
    }
    return wrong;
}

TEST(PdfDocumentThreads, ReadersFetchAtOnceAndTheirObjectsOutliveAnUnload) {
    ScratchDir scratch;
    auto path = scratch.Write("many.pdf", ManyObjects());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        document.BeginAsyncRead();
        readers.emplace_back([&, t] {
            wrong += FetchAll(table, t * kStreams / kThreads);
            document.EndAsyncRead();
        });
    }
    // Waits for the readers: nothing they hold is deleted under them.
    table.UnloadUnusedObjects();
    EXPECT_EQ(document.GetReaderCount(), 0);
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
    for (int i = 0; i < kStreams; ++i) EXPECT_FALSE(table.IsObjectLoaded(kFirstStream + i));
    EXPECT_TRUE(table.IsObjectLoaded(1));
}

TEST(PdfDocumentThreads, ThreadsFetchAtOnceOnBothRoads) {
    ScratchDir scratch;
    auto plain = scratch.Write("many.pdf", ManyObjects());
    auto linear = scratch / "linear.pdf";
    RunTool("qpdf --linearize --object-streams=disable --compress-streams=n " +
            ShellQuote(plain.string()) + " " + ShellQuote(linear.string()));
    for (const auto& file : {plain, linear}) {
        PdfDocument document;
        ASSERT_TRUE(document.Init(file.string(), false, 4));
        EXPECT_EQ(document.IsLinearRoad(), file == linear);
        // qpdf numbers the objects anew: find the streams by their /N.
        std::vector<std::int32_t> numbers(kStreams, 0);
        PdfXrefTable& table = document.GetXrefTable();
        std::int32_t size = document.GetTrailer()["/Size"].GetInteger();
        for (std::int32_t n = 1; n < size; ++n) {
            PdfDirectObj* object = table.FetchObject(n, 0);
            if (object && object->GetKind() == PdfDirectObj::kStream && object->Get("/N")) {
                numbers[object->Get("/N")->GetInteger()] = n;
            }
        }
        ASSERT_EQ(std::count(numbers.begin(), numbers.end(), 0), 0) << file;
        document.CleanRAM();
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < kStreams; ++k) {
                    int i = (t * kStreams / kThreads + k) % kStreams;
                    PdfDirectObj* stream = nullptr;
                    try {
                        stream = document.GetXrefTable().FetchObject(numbers[i], 0);
                    } catch (const V5R_EXCEPTION&) {
                    }
                    bool right =
                        stream && stream->GetStreamData() == "stream number " + std::to_string(i);
                    wrong += right ? 0 : 1;
                }
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(wrong, 0) << file;
    }
}

TEST(PdfDocumentThreads, TheReaderCountWakesAWaiter) {
    PdfDocument document;
    document.BeginAsyncRead();
    EXPECT_EQ(document.GetReaderCount(), 1);
    EXPECT_TRUE(document.IsReaderBusy());
    document.ClearReaderBusy();
    EXPECT_FALSE(document.IsReaderBusy());
    std::thread reader([&] { document.EndAsyncRead(); });
    document.WaitForReaders();
    EXPECT_EQ(document.GetReaderCount(), 0);
    reader.join();
}

}  // namespace
