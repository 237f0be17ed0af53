// The page-description reader on arbitrary bytes: the bytes are both the section's header file
// and page 1 of a scratch page folder; the page is read and the bitmaps its records name (files
// of that folder, the page file itself among them) are read as the layout would read them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>

#include "book/sections/kvf/KvPage.h"
#include "fuzz/FuzzFile.h"
#include "support/core/V5R_Exception.h"

namespace {

// A scratch page folder of this process, removed when the process ends.
class ScratchPages {
public:
    ScratchPages() {
        char name[] = "/tmp/varolis-fuzz-pages-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        root_ = name;
        std::filesystem::create_directories(root_ / "00");
    }
    ~ScratchPages() {
        std::error_code error;
        std::filesystem::remove_all(root_, error);
    }
    ScratchPages(const ScratchPages&) = delete;
    ScratchPages& operator=(const ScratchPages&) = delete;

    std::string Prefix() const { return root_.string() + "/"; }

private:
    std::filesystem::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchPages pages;
    const std::string& input = varolis::fuzz::WriteInput(data, size);
    const std::string page = pages.Prefix() + "00/wp0001.kvf";
    std::error_code error;
    std::filesystem::copy_file(input, page, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) std::abort();
    KVF::KvPage reader;
    try {
        reader.Load(7, pages.Prefix(), page, pages.Prefix(), 1, 0);
    } catch (const V5R_EXCEPTION&) {
        return 0;
    }
    reader.GetPageRect();
    for (const auto& block : reader.GetBlocks()) {
        for (const auto& item : block.items) {
            if (const auto* bitmap = std::get_if<KVF::MonoBitmapRecord>(&item.record)) {
                KVF::MonoBitmapRecord copy = *bitmap;
                reader.ReadMonoBitmap(copy);
            } else if (const auto* picture = std::get_if<KVF::PictureRecord>(&item.record)) {
                KVF::PictureRecord copy = *picture;
                reader.LoadPicture(copy);
            }
        }
    }
    return 0;
}
