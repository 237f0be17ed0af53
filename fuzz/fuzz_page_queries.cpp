// The listing queries on arbitrary page files: the bytes are page 1 of a scratch section with a
// two-column header; every text run of the page is asked for its neighbours, columns, texts
// and name, points of the page for their lines, and the page is searched by name. The first
// byte chooses the section kind (surname keys or listing keys).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "book/sections/kvf/KvPage.h"
#include "fuzz/FuzzFile.h"
#include "support/core/V5R_Exception.h"

namespace {

// Pages with more items than this are skipped: the searches walk a listing's following lines
// for its key, so their work grows with the square of the page's lines.
constexpr std::size_t kMaxItems = 200;

// A scratch section of this process with its header, removed when the process ends.
class ScratchSection {
public:
    ScratchSection() {
        char name[] = "/tmp/varolis-fuzz-queries-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        root_ = name;
        std::filesystem::create_directories(root_ / "00");
        std::ofstream(root_ / "wp.fnt") << "1 10 1.0 |Arial| FT\r\n"
                                           "600 2 20 40 320 0 0 0 260 20 10 10 20 20 PD\r\n";
    }
    ~ScratchSection() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    ScratchSection(const ScratchSection&) = delete;
    ScratchSection& operator=(const ScratchSection&) = delete;

    std::string Prefix() const { return root_.string() + "/"; }
    std::string Header() const { return (root_ / "wp.fnt").string(); }

private:
    std::filesystem::path root_;
};

void AskAbout(const KVF::KvPage& page, const KVF::PageItem& item) {
    page.NextItem(item);
    page.PrevItem(item);
    page.NextLineStart(item);
    page.ItemInNextColumn(item);
    page.ItemInPrevColumn(item);
    page.ItemLocation(item, 0);
    page.GetListingName(item);
    std::string line;
    std::string key;
    std::string start;
    page.GetListingText(item, line, key, start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchSection section;
    if (size == 0) return 0;
    const std::string& input = varolis::fuzz::WriteInput(data + 1, size - 1);
    std::error_code error;
    std::filesystem::copy_file(input, section.Prefix() + "00/wp0001.kvf",
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::abort();
    KVF::KvPage page;
    try {
        page.Load(data[0] % 2 ? 5 : 7, section.Prefix(), section.Header(), section.Prefix(), 1, 0);
    } catch (const V5R_EXCEPTION&) {
        return 0;
    }
    std::size_t items = 0;
    for (const auto& block : page.GetBlocks()) items += block.items.size();
    if (items > kMaxItems) return 0;
    for (const auto& block : page.GetBlocks()) {
        for (const auto& item : block.items) {
            if (item.Text()) AskAbout(page, item);
        }
    }
    for (std::int32_t x = -100; x < 800; x += 90) {
        for (std::int32_t y = -100; y < 800; y += 90) page.ItemAt(x, y);
    }
    for (const KVF::PageItem* listing = page.FirstListing(); listing;) {
        page.ListingKey(*listing);
        listing = page.NextListing(*listing);
    }
    const KVF::PageItem* found = nullptr;
    std::int32_t length = 0;
    page.FindText("SMITH J", found, length, false);
    if (found) page.FindText(found->Text()->text, found, length, true);
    return 0;
}
