/*
 * Checks what saving does to files on disk and to the open document: full rewrites, updates
 * appended to the file, files of the enciphered kind, documents without pages, and writes that
 * fail or are killed midway. Most tests build a small file, open it, change an object fetched with
 * kDocumentView and save. They then look at the raw bytes, open the result again and have outside
 * tools judge it through QpdfChecks and Renders. These tools need plain PDF, so enciphered files
 * go through Deciphered first.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>

#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfXrefTable.h"
#include "support/streams/FileCopy.h"
#include "support/streams/V5R_Fstream.h"
#include "tests/pdf/document/SavedFileChecks.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/Process.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::QpdfChecks;
using varolis::testing::Renders;
using varolis::testing::RunProgram;
using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;
namespace fs = std::filesystem;

constexpr const char* kSaveAsFailure = "PdfXrefTable::SaveAs()";
constexpr const char* kUpdateFailure =
    "PdfXrefTable::IncrementalUpdate() - File may already be open in Acrobat or read-only";

// One page with a filled square; numbers 3 and 7 are free, 6 is the highest in use. The
// trailer carries /Info, /ID and a cross-reference stream offset of a hybrid file.
PdfFixture OnePage() {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    f.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    f.AddStream(5, "", "0 0 1 rg 10.25 10.75 100.5 100 re f");
    f.Add(6, "<< /Title (Book) /Producer (press) >>");
    // Object 8 is a spare slot that nothing refers to: tests give it other content, such as a
    // stream, or free it.
    f.Add(8, "null");
    // Tests that append to the file and then have qpdf check it set a trailer without /XRefStm.
    f.SetTrailer("/Root 1 0 R /Info 6 0 R /ID [<0123456789abcdef> <0123456789abcdef>] "
                 "/XRefStm 0");
    return f;
}

// The order of a directory listing is unspecified, so callers search the result for a name part
// and do not compare it as a whole.
std::string FilesIn(const fs::path& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string() + " ";
    return names;
}

// Limits the size of files this process may write, so a write beyond it fails as on a full
// disk (the signal the kernel would send is ignored, so the write answers an error).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        // The signal must be ignored before the limit goes down, because its default action ends
        // the process at the first write beyond the limit.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit limit{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit is lifted first, so no write can raise the
    // signal once its old handler is back. Both settings belong to the whole process, so an
    // instance should live only around the save that is meant to fail.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another instance
    // still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Writes bytes as a file of the enciphered kind.
void WriteEnciphered(const fs::path& path, const std::string& payload) {
    V5R_Fstream out;
    out.rdbuf()->SetOutputKind(V5R_Filebuf::kEnciphered);
    out.open(path.string(), std::ios::out | std::ios::binary);
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    out.close();
    // ASSERT macros return from the function they stand in, so this helper has to be void, and a
    // failure here does not stop the calling test by itself.
    ASSERT_FALSE(out.fail());
}

// The decoded content of an enciphered file, as a plain PDF file that the peers can check.
fs::path Deciphered(const fs::path& path) {
    // The copy is put beside the source under its whole name with an ending added, as in
    // book.kvp.plain.pdf. A failed copy is recorded with EXPECT, since ASSERT cannot be used in a
    // function that returns a value.
    const fs::path plain = path.string() + ".plain.pdf";
    EXPECT_EQ(v5r::CopyFile(path.string(), plain.string(), 0, 0), 1);
    return plain;
}

// Searching backwards from position 0 can match only at the very start, so the mark counts only as
// a header.
bool IsEnciphered(const fs::path& path) { return ScratchDir::Read(path).rfind("_KV_", 0) == 0; }

// Full and incremental saves of a file of the enciphered kind stay that kind and read back
// whole, here and in the peers.
TEST(PdfXrefTableWriter, EncipheredFilesAreSavedEnciphered) {
    ScratchDir scratch;
    const fs::path path = scratch / "book.kvp";
    PdfFixture fixture = OnePage();
    fixture.SetTrailer("/Root 1 0 R /Info 6 0 R /ID [<0123456789abcdef> <0123456789abcdef>]");
    WriteEnciphered(path, fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    table.FetchObject(6, PdfDirectObj::kDocumentView)
        ->UpdateDictKey("/Title", PdfDirectObj("(Second edition)"));
    ASSERT_TRUE(document.Save());
    ASSERT_TRUE(IsEnciphered(path));
    EXPECT_TRUE(QpdfChecks(Deciphered(path)));
    {
        PdfDocument reopened;
        ASSERT_TRUE(reopened.Init(path.string(), false, 4));
        // One section comes from the original file and one from the appended update, so Save did
        // not rewrite the file.
        EXPECT_EQ(reopened.GetXrefTable().GetSectionCount(), 2);
        EXPECT_EQ((*reopened.GetXrefTable().FetchObject(6, 0))["/Title"].GetText(),
                  "Second edition");
    }

    const fs::path copy = scratch / "copy.kvp";
    // The second argument of SaveAs asks for the enciphered kind; the tests that expect a plain
    // file pass false.
    ASSERT_TRUE(document.SaveAs(copy.string(), true));
    ASSERT_TRUE(IsEnciphered(copy));
    const fs::path plain = Deciphered(copy);
    EXPECT_EQ(ScratchDir::Read(plain).find("                                       \r\n"),
              std::string::npos);
    EXPECT_TRUE(QpdfChecks(plain));
    EXPECT_TRUE(Renders(plain, scratch / "page"));
    // The document stays usable after SaveAs: its pages and objects can still be read.
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_EQ((*document.GetXrefTable().FetchObject(6, 0))["/Title"].GetText(), "Second edition");
}

// An empty file of the enciphered kind (a header and nothing more) is saved in that kind.
TEST(PdfXrefTableWriter, ANewEncipheredFileIsWrittenEnciphered) {
    ScratchDir scratch;
    const fs::path path = scratch / "new.kvp";
    // A document that was never opened can be saved too. The result is the header alone, 8 bytes
    // that start with the mark IsEnciphered looks for.
    PdfDocument empty;
    ASSERT_TRUE(empty.SaveAs(path.string(), true));
    EXPECT_EQ(fs::file_size(path), 8u);
    ASSERT_TRUE(IsEnciphered(path));

    const fs::path source = scratch.Write("book.pdf", OnePage().Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    ASSERT_TRUE(document.IsNewFile());
    PdfDocument pages;
    ASSERT_TRUE(pages.Init(source.string(), false, 4));
    // The index -1 puts the page in front, as an empty document has no page to follow. GetPageObj
    // hands over a temporary owner, so the page object lives only until the end of this statement.
    document.InsertPageAfter(*pages.GetPageObj(0), -1);
    ASSERT_TRUE(document.Save());
    ASSERT_TRUE(IsEnciphered(path));
    EXPECT_TRUE(QpdfChecks(Deciphered(path)));
}

TEST(PdfXrefTableWriter, FullRewriteKeepsTheTrailerAndRebuildsTheFreeList) {
    ScratchDir scratch;
    PdfFixture fixture = OnePage();
    fixture.Add(8, "<< /Unused true >>");
    auto source = scratch.Write("book.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(source.string(), false, 4));
    // Object 8 has a body in the source but is freed before saving, so neither its number nor its
    // content may reach the new file. The result 0 means that it was freed.
    ASSERT_EQ(document.GetXrefTable().FreeObject(8), 0);
    // The target already exists with other content and its own permissions; the rewrite must
    // replace the first and keep the second.
    const fs::path saved = scratch.Write("saved.pdf", "older");
    fs::permissions(saved, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    document.GetXrefTable().SaveAs(saved.string(), false);

    EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    // After the rewrite the document belongs to the new file, and its trailer is the one that was
    // written.
    EXPECT_EQ(document.GetPath(), saved.string());
    EXPECT_EQ(document.GetPageCount(), 1);
    PdfDirectObj& trailer = document.GetTrailer();
    // With 8 freed the highest number in use is 6, so /Size is 7 and the free number 7 falls
    // outside the table.
    EXPECT_EQ(trailer["/Size"].GetInteger(), 7);
    ASSERT_NE(trailer.Get("/Info"), nullptr);
    EXPECT_EQ((*trailer.Get("/Info")->GetRefObject(0))["/Title"].GetText(), "Book");
    ASSERT_NE(trailer.Get("/ID"), nullptr);
    EXPECT_EQ(trailer.Get("/ID")->GetElementCount(), 2u);
    EXPECT_EQ(trailer.Get("/Prev"), nullptr);
    EXPECT_EQ(trailer.Get("/XRefStm"), nullptr);

    const std::string bytes = ScratchDir::Read(saved);
    EXPECT_EQ(bytes.rfind("%PDF-1.4\r%\xE2\xE3\xCF\xD3\r\n", 0), 0u);
    // Entry 0 heads the free list and names 3, the only other free number below /Size; entry 3
    // names 0 again and so ends the list. Each entry takes exactly 20 bytes, line end included.
    EXPECT_NE(bytes.find("0000000003 65535 f\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0000000000 00000 f\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("XRefStm"), std::string::npos);
    EXPECT_EQ(bytes.find("Unused"), std::string::npos);
    EXPECT_TRUE(QpdfChecks(saved));
    EXPECT_TRUE(Renders(saved, scratch / "page"));
    // Checks that no temporary file is left beside the target.
    EXPECT_EQ(FilesIn(scratch.path()).find(".tmp"), std::string::npos);
}

// Objects only the trailer reaches (/Info) are kept; objects nothing reaches are dropped.
TEST(PdfXrefTableWriter, DocumentSaveAsKeepsWhatTheTrailerReaches) {
    ScratchDir scratch;
    PdfFixture fixture = OnePage();
    fixture.Add(7, "<< /Unused true >>");
    auto source = scratch.Write("book.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(source.string(), false, 4));
    const fs::path saved = scratch / "saved.pdf";
    // PdfDocument::SaveAs drops objects that cannot be reached. The table's own SaveAs keeps them,
    // and the stream tests below depend on that, as nothing refers to their object 8.
    ASSERT_TRUE(document.SaveAs(saved.string(), false));

    PdfDirectObj* info = document.GetTrailer().Get("/Info");
    ASSERT_NE(info, nullptr);
    PdfDirectObj* infoObject = info->GetRefObject(0);
    ASSERT_NE(infoObject, nullptr);
    ASSERT_EQ(infoObject->GetKind(), PdfDirectObj::kDict);
    EXPECT_EQ((*infoObject)["/Producer"].GetText(), "press");
    // The object is gone from the open document as well, not just from the file.
    EXPECT_TRUE(document.GetXrefTable().IsFree(7));
    EXPECT_EQ(ScratchDir::Read(saved).find("Unused"), std::string::npos);
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_TRUE(QpdfChecks(saved));
}

TEST(PdfXrefTableWriter, ChangedStreamsAreCompressedAgainWhateverTheirSize) {
    std::mt19937 random(7);
    // Random bytes do not shrink under deflate, so the packed data comes out longer than the
    // input, even for size 0. Space for the output must therefore not be taken from the input
    // size.
    for (std::size_t size : {0u, 1u, 150u, 300u, 450u, 70000u}) {
        ScratchDir scratch;
        PdfFixture fixture = OnePage();
        fixture.AddStream(8, "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>",
                          std::string());
        auto source = scratch.Write("book.pdf", fixture.Build());
        PdfDocument document;
        ASSERT_TRUE(document.Init(source.string(), false, 4));
        std::string noise(size, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        PdfDirectObj* stream = document.GetXrefTable().FetchObject(8, PdfDirectObj::kDocumentView);
        // The new data has no predictor rows. If the old /DecodeParms stayed in the dictionary, a
        // reader would try to undo a predictor that was never applied.
        stream->SetStreamData(noise.data(), noise.size());
        const fs::path saved = scratch / "saved.pdf";
        document.GetXrefTable().SaveAs(saved.string(), false);

        // The object is fetched anew after the save, so the checks see what was written and not
        // the object changed above.
        PdfDirectObj* reread = document.GetXrefTable().FetchObject(8, 0);
        EXPECT_EQ(reread->Get("/DecodeParms"), nullptr) << size;
        EXPECT_EQ((*reread)["/Filter"].GetText(), "/FlateDecode") << size;
        EXPECT_EQ(reread->GetStream(), noise) << size;
        EXPECT_TRUE(QpdfChecks(saved)) << size;
    }
}

// A decoded image that was not changed is written with the bytes it was read with; here they
// are a stored (uncompressed) zlib stream, which encoding again would never give.
TEST(PdfXrefTableWriter, UnchangedImagesKeepTheirOriginalBytes) {
    std::string samples;
    // Ten by ten pixels with three bytes each make the 300 samples that the image dictionary
    // promises.
    for (int i = 0; i < 300; ++i) samples.push_back(static_cast<char>(i * 7));
    uLongf size = compressBound(static_cast<uLong>(samples.size()));
    std::string stored(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stored.data()), &size,
                        reinterpret_cast<const Bytef*>(samples.data()),
                        static_cast<uLong>(samples.size()), Z_NO_COMPRESSION),
              Z_OK);
    stored.resize(size);
    ScratchDir scratch;
    PdfFixture fixture = OnePage();
    fixture.AddStream(8,
                      "/Type /XObject /Subtype /Image /Width 10 /Height 10 /ColorSpace /DeviceRGB "
                      "/BitsPerComponent 8 /Filter /FlateDecode",
                      stored);
    auto source = scratch.Write("book.pdf", fixture.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(source.string(), false, 4));
    PdfDirectObj* image = document.GetXrefTable().FetchObject(8, PdfDirectObj::kDocumentView);
    // Reading the samples decodes the stream in memory. The writer must not take this for a
    // change, or it would compress the samples again and lose the stored form.
    ASSERT_EQ(image->GetStream(), samples);
    const fs::path saved = scratch / "saved.pdf";
    document.GetXrefTable().SaveAs(saved.string(), false);

    EXPECT_NE(ScratchDir::Read(saved).find("stream\r\n" + stored + "\r\nendstream"),
              std::string::npos);
    EXPECT_EQ(document.GetXrefTable().FetchObject(8, 0)->GetStream(), samples);
    EXPECT_TRUE(QpdfChecks(saved));
}

TEST(PdfXrefTableWriter, IncrementalUpdateAppendsAndKeepsTheEarlierRevision) {
    ScratchDir scratch;
    PdfFixture fixture = OnePage();
    // This trailer leaves out /XRefStm, because the original section stays part of the updated
    // file that qpdf checks.
    fixture.SetTrailer("/Root 1 0 R /Info 6 0 R /ID [<0123456789abcdef> <0123456789abcdef>]");
    const std::string original = fixture.Build();
    auto path = scratch.Write("book.pdf", original);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    PdfDirectObj* info = table.FetchObject(6, PdfDirectObj::kDocumentView);
    info->UpdateDictKey("/Title", PdfDirectObj("(Second edition)"));
    // Freeing an object is a change of its own: the update has to record it although there is no
    // new body to write.
    ASSERT_EQ(table.FreeObject(8), 0);
    table.IncrementalUpdate();

    const std::string bytes = ScratchDir::Read(path);
    ASSERT_GT(bytes.size(), original.size());
    EXPECT_EQ(bytes.substr(0, original.size()), original);
    const std::string appended = bytes.substr(original.size());
    // A subsection starts with its first number and its count of entries. Objects 6 and 8 are not
    // neighbours, so each gets a subsection of one entry.
    EXPECT_NE(appended.find("6 1\r\n"), std::string::npos);
    EXPECT_NE(appended.find("8 1\r\n"), std::string::npos);
    // The freed object appears in the table only; no body is written for it.
    EXPECT_EQ(appended.find("8 0 obj"), std::string::npos);
    // /Prev leads to the table of the original file, where readers find the objects the update
    // does not repeat.
    EXPECT_NE(appended.find("/Prev " + std::to_string(fixture.XrefOffset())), std::string::npos);
    // Once written, the object no longer counts as changed; otherwise the next save would append
    // it again.
    EXPECT_FALSE(table.IsModified(6));
    EXPECT_TRUE(QpdfChecks(path));
    EXPECT_TRUE(Renders(path, scratch / "page"));

    PdfDocument reopened;
    ASSERT_TRUE(reopened.Init(path.string(), false, 4));
    EXPECT_EQ(reopened.GetXrefTable().GetSectionCount(), 2);
    EXPECT_EQ((*reopened.GetXrefTable().FetchObject(6, 0))["/Title"].GetText(), "Second edition");
}

// Puts the file's modification time an hour back, so that any later write shows in it.
fs::file_time_type BackDated(const fs::path& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    // The time is read back from the file and not taken from the calculation, since the file
    // system may store it more coarsely.
    return fs::last_write_time(path);
}

// A save with nothing changed leaves the file alone, bytes and time; a real change still
// appends its update, and the save after it leaves that revision alone in turn.
TEST(PdfXrefTableWriter, ASaveWithNothingChangedLeavesTheFileAlone) {
    ScratchDir scratch;
    PdfFixture fixture = OnePage();
    fixture.SetTrailer("/Root 1 0 R /Info 6 0 R");
    const std::string original = fixture.Build();
    auto path = scratch.Write("book.pdf", original);
    const fs::file_time_type written = BackDated(path);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    // Counting pages and fetching one only reads the document and must not make it count as
    // changed.
    ASSERT_EQ(document.GetPageCount(), 1);
    ASSERT_NE(document.GetPageObj(0), nullptr);
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(ScratchDir::Read(path), original);
    EXPECT_EQ(fs::last_write_time(path), written);

    document.GetXrefTable()
        .FetchObject(6, PdfDirectObj::kDocumentView)
        ->UpdateDictKey("/Title", PdfDirectObj("(Second edition)"));
    ASSERT_TRUE(document.Save());
    const std::string updated = ScratchDir::Read(path);
    ASSERT_GT(updated.size(), original.size());
    EXPECT_EQ(updated.substr(0, original.size()), original);
    EXPECT_TRUE(QpdfChecks(path));

    // The time is put back once more, so that a write by the next save would show even if it left
    // the same bytes.
    const fs::file_time_type updatedTime = BackDated(path);
    ASSERT_TRUE(document.Save());
    EXPECT_EQ(ScratchDir::Read(path), updated);
    EXPECT_EQ(fs::last_write_time(path), updatedTime);
}

// A document whose last page was deleted is saved as the empty file of its kind, in place of
// the pages the file held. The file opens again as a new document, and the document takes
// pages again and saves them as a whole file of the same kind.
TEST(PdfXrefTableWriter, ADocumentWithoutPagesIsSavedAsTheEmptyFileOfItsKind) {
    for (const bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered ? "enciphered" : "plain");
        ScratchDir scratch;
        // Both kinds use the same file name, so the kind has to be recognised from the content and
        // not from the extension.
        const fs::path path = scratch / "brochure.kvp";
        if (enciphered) {
            WriteEnciphered(path, OnePage().Build());
        } else {
            scratch.Write("brochure.kvp", OnePage().Build());
        }
        PdfDocument document;
        ASSERT_TRUE(document.Init(path.string(), false, 4));
        document.DeletePage(0);
        ASSERT_TRUE(document.Save());
        // The empty file of the enciphered kind is its 8-byte header; the plain one has no bytes
        // at all.
        EXPECT_EQ(fs::file_size(path), enciphered ? 8u : 0u);
        EXPECT_EQ(IsEnciphered(path), enciphered);
        // Saving the empty document again must not write either, just like a save of a document
        // with pages and no changes.
        const fs::file_time_type emptied = BackDated(path);
        ASSERT_TRUE(document.Save());
        EXPECT_EQ(fs::last_write_time(path), emptied);
        {
            PdfDocument reopened;
            ASSERT_TRUE(reopened.Init(path.string(), false, 4));
            EXPECT_TRUE(reopened.IsNewFile());
            EXPECT_EQ(reopened.GetPageCount(), 0);
        }

        const fs::path source = scratch.Write("source.pdf", OnePage().Build());
        PdfDocument pages;
        ASSERT_TRUE(pages.Init(source.string(), false, 4));
        // The document that was emptied, not a reopened one, takes the new page, so its state
        // after the empty save must still allow a full write.
        document.InsertPageAfter(*pages.GetPageObj(0), -1);
        ASSERT_TRUE(document.Save());
        EXPECT_EQ(IsEnciphered(path), enciphered);
        const fs::path plain = enciphered ? Deciphered(path) : path;
        EXPECT_TRUE(QpdfChecks(plain));
        EXPECT_EQ(varolis::testing::RunTool("qpdf --show-npages " +
                                            varolis::testing::ShellQuote(plain.string())),
                  "1\n");
    }
}

TEST(PdfXrefTableWriter, NoCrossReferenceStreamOffsetIsWrittenIntoAClassicSection) {
    for (bool incremental : {false, true}) {
        ScratchDir scratch;
        const std::string original = OnePage().Build();
        auto path = scratch.Write("book.pdf", original);
        PdfDocument document;
        ASSERT_TRUE(document.Init(path.string(), false, 4));
        // Makes sure the entry was read in; without it the checks below would pass without testing
        // anything.
        ASSERT_NE(document.GetTrailer().Get("/XRefStm"), nullptr);
        if (incremental) {
            // An update is written only for a change.
            document.GetXrefTable()
                .FetchObject(6, PdfDirectObj::kDocumentView)
                ->UpdateDictKey("/Title", PdfDirectObj("(Second edition)"));
            document.GetXrefTable().IncrementalUpdate();
        } else {
            document.GetXrefTable().SaveAs(path.string(), false);
        }
        const std::string bytes = ScratchDir::Read(path);
        // An update keeps the original bytes, which do contain the entry, so the search starts
        // where they end. A rewrite is searched from the beginning.
        const std::size_t written = incremental ? original.size() : 0;
        EXPECT_EQ(bytes.find("XRefStm", written), std::string::npos) << incremental;
        // In memory the entry may be removed or set to null; both keep it out of later saves.
        const PdfDirectObj* kept = document.GetTrailer().Get("/XRefStm");
        EXPECT_TRUE(!kept || kept->GetKind() == PdfDirectObj::kNull) << incremental;
    }
}

TEST(PdfXrefTableWriter, FailedFullRewritesLeaveTheTargetWhole) {
    ScratchDir scratch;
    const std::string original = OnePage().Build();
    auto source = scratch.Write("book.pdf", original);
    auto target = scratch.Write("target.pdf", original);
    PdfDocument document;
    ASSERT_TRUE(document.Init(source.string(), false, 4));
    PdfDirectObj* content = document.GetXrefTable().FetchObject(5, PdfDirectObj::kDocumentView);
    std::string big(200000, ' ');
    content->SetStreamData(big.data(), big.size());

    // The folder no does not exist, so this save fails before there is a file to write to.
    EXPECT_EQ(ThrownText([&] { document.GetXrefTable().SaveAs((scratch / "no/such.pdf").string(), false); }),
              kSaveAsFailure);
    {
        // The limit lets the write begin and stops it partway. It ends with this block, before the
        // results are checked.
        FileSizeLimit full(4096);
        EXPECT_EQ(ThrownText([&] { document.GetXrefTable().SaveAs(target.string(), false); }),
                  kSaveAsFailure);
    }
    EXPECT_EQ(ScratchDir::Read(target), original);
    EXPECT_EQ(FilesIn(scratch.path()).find(".tmp"), std::string::npos) << FilesIn(scratch.path());
    // A failed rewrite must not move the document to the new path: it still belongs to its source.
    EXPECT_EQ(document.GetPath(), source.string());
}

TEST(PdfXrefTableWriter, FailedIncrementalUpdatesLeaveTheFileWhole) {
    ScratchDir scratch;
    const std::string original = OnePage().Build();
    auto path = scratch.Write("book.pdf", original);
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    PdfDirectObj* content = table.FetchObject(5, PdfDirectObj::kDocumentView);
    std::string big(200000, ' ');
    content->SetStreamData(big.data(), big.size());
    const std::int64_t startXref = document.GetStartXref();
    {
        // The limit leaves 1000 bytes beyond the original, so the update can start to grow the
        // file before it fails. What was appended by then has to be removed again.
        FileSizeLimit full(original.size() + 1000);
        EXPECT_EQ(ThrownText([&] { table.IncrementalUpdate(); }), kUpdateFailure);
    }
    EXPECT_EQ(ScratchDir::Read(path), original);
    // The object still counts as changed and the start of the cross-reference table is the old
    // one, so a later save can try the same update again.
    EXPECT_TRUE(table.IsModified(5));
    EXPECT_EQ(document.GetStartXref(), startXref);

    fs::permissions(path, fs::perms::owner_read);
    // Root may write to a file whatever its permissions say, so the read-only case can be checked
    // only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(ThrownText([&] { table.IncrementalUpdate(); }), kUpdateFailure);
        EXPECT_EQ(ScratchDir::Read(path), original);
    }
    fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

namespace {

// A child process that keeps changing the page's content and saving it by incremental update
// is killed at a random moment, again and again: each time the file is the last revision the
// child finished, and qpdf finds nothing wrong with it.
TEST(PdfXrefTableWriter, KilledIncrementalUpdatesLeaveAWholeFile) {
    ScratchDir scratch;
    PdfFixture plain;
    plain.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    plain.Add(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /MediaBox [0 0 200 200] >>");
    plain.Add(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    plain.AddStream(5, "", "0 0 1 rg 10 10 100 100 re f");
    plain.SetTrailer("/Root 1 0 R");
    auto path = scratch.Write("book.pdf", plain.Build());
    ASSERT_TRUE(QpdfChecks(path));
    // The fixed seed repeats the waits, from 20000 to 219999 microseconds, but not the point in a
    // save at which the kill arrives.
    std::mt19937 random(7);
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit or the kill. Returning from here would run the test
        // framework and the destructor of scratch a second time, in a copy of the parent.
        if (child == 0) {
            try {
                PdfDocument document;
                if (!document.Init(path.string(), false, 4)) ::_exit(2);
                // The loop has no end of its own; only the kill stops it. Each round opens the
                // file that the killed child before it left behind.
                for (int step = 0;; ++step) {
                    PdfDirectObj* content = document.GetXrefTable().FetchObject(5, PdfDirectObj::kDocumentView);
                    // The width runs from 10 to 99 and then starts again, so two neighbouring
                    // steps always differ and every save has something new to write.
                    const std::string square = "0 0 1 rg 10 10 " + std::to_string(step % 90 + 10) + " 50 re f\n";
                    std::string data;
                    while (data.size() < 400000) data += square;
                    // At least 400000 bytes per step keep the child writing for longer, which
                    // makes it likelier that the kill falls inside a save.
                    content->SetStreamData(data.data(), data.size());
                    document.Save();
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        ::usleep(20000 + random() % 200000);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it is gone, and its writes with it, before the
        // file is examined.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that ended by itself, with 2 when the file did not open or 3 when something was
        // thrown, did not die by a signal and fails the test here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        EXPECT_TRUE(QpdfChecks(path)) << "round " << round;
        // The file must also open here and not only in qpdf, since the next round continues from
        // it.
        PdfDocument reopened;
        EXPECT_TRUE(reopened.Init(path.string(), false, 4)) << "round " << round;
    }
}

}  // namespace
