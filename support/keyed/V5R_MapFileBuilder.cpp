// Building keyed data files: the records go to an unsorted work file, an external merge sort
// puts them in key order, and the sorted records are packed into compressed blocks.
//
// Work files are created exclusively ("x"): a name that already exists, a stale file or a
// planted link, fails the build instead of being written through. Any failure removes the
// work files, leaves no partial target, and Finish reports it.

#include <zlib.h>

#include <array>
#include <cstring>
#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "support/keyed/V5R_MapFile.h"
#include "support/keyed/V5R_RecordSorter.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenRead(const std::string& name) { return File(std::fopen(name.c_str(), "rb")); }
File CreateExclusive(const std::string& name) { return File(std::fopen(name.c_str(), "wbx")); }

// Closes a file that was written, reporting a failed flush.
bool CloseWritten(File& f) {
    bool ok = f && !std::ferror(f.get());
    std::FILE* raw = f.release();
    if (raw && std::fclose(raw) != 0) ok = false;
    return ok;
}

bool WriteWord(std::FILE* f, std::uint32_t v) {
    unsigned char b[4];
    v5r::PutBigEndianWord(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

bool AppendFile(const std::string& name, std::FILE* to) {
    File from = OpenRead(name);
    if (!from) return false;
    std::vector<char> chunk(1u << 20);
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), from.get())) > 0) {
        if (std::fwrite(chunk.data(), 1, n, to) != n) return false;
    }
    return !std::ferror(from.get());
}

// A packed block: its raw bytes, its record count and, once compressed, its zlib stream.
struct PackedBlock {
    std::vector<unsigned char> raw;
    std::uint32_t records = 0;
    std::vector<unsigned char> packed;
    bool compressed = false;
};

// Compresses blocks [0, count) with the default level, on up to `threads` threads, each taking
// every threads-th block; false when a block failed.
bool CompressBlocks(std::vector<PackedBlock>& blocks, std::size_t count, unsigned threads) {
    auto work = [&](std::size_t first) {
        for (std::size_t i = first; i < count; i += threads) {
            PackedBlock& b = blocks[i];
            b.packed.resize(compressBound(static_cast<uLong>(b.raw.size())));
            uLongf length = static_cast<uLongf>(b.packed.size());
            b.compressed = compress(b.packed.data(), &length, b.raw.data(),
                                    static_cast<uLong>(b.raw.size())) == Z_OK;
            b.packed.resize(length);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads && t < count; ++t) workers.emplace_back(work, t);
    work(0);
    for (std::thread& w : workers) w.join();
    return std::all_of(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(count),
                       [](const PackedBlock& b) { return b.compressed; });
}

const char* const kUnsorted = " (unsorted).tmp";
const char* const kIndex = " (index).tmp";
const char* const kBody = " (body).tmp";
const char* const kTarget = " (target).tmp";

}  // namespace

std::string V5R_MapFile::WorkFileName(const std::string& source, std::string_view suffix) {
    std::size_t dot = source.rfind('.');
    return (dot == std::string::npos ? source : source.substr(0, dot)) + std::string(suffix);
}


void V5R_MapFile::Create(const std::string& targetPath) {
    sorter_.reset();
    target_ = targetPath;
    unsorted_ = WorkFileName(target_, kUnsorted);
    std::FILE* spill = std::fopen(unsorted_.c_str(), "wbx");
    buildFailed_ = spill == nullptr;
    if (spill) sorter_ = std::make_unique<V5R_RecordSorter>(spill, unsorted_, kRunSize);
}

bool V5R_MapFile::AddRecord(int keyLength, const char* key, int dataLength, const char* data) {
    if (!sorter_ || keyLength < 0 || dataLength < 0 || keyLength > kMaxRecordSize - 8 ||
        dataLength > kMaxRecordSize - 8 - keyLength ||
        !sorter_->Add(key, static_cast<std::uint32_t>(keyLength), data,
                      static_cast<std::uint32_t>(dataLength))) {
        buildFailed_ = true;
        return false;
    }
    return true;
}

bool V5R_MapFile::Finish(int flag, int textLength, const char* text) {
    const bool createFailed = sorter_ == nullptr;
    std::string_view headerText;
    if (text && textLength > 0)
        headerText = std::string_view(text, static_cast<std::size_t>(textLength));
    const bool ok = !buildFailed_ && !createFailed && WriteSorted(target_, flag, headerText);
    sorter_.reset();
    // Files that existed before Create failed to make the unsorted file are not ours to remove.
    if (!createFailed) RemoveWorkFiles();
    buildFailed_ = false;
    return ok;
}

void V5R_MapFile::RemoveWorkFiles() const {
    if (unsorted_.empty()) return;
    for (const char* suffix : {kIndex, kBody, kTarget}) {
        std::remove(WorkFileName(unsorted_, suffix).c_str());
    }
    std::remove(unsorted_.c_str());
}

// Packs the sorted records into blocks of at most kMaxRecordSize raw bytes, compresses them
// in batches on all threads and writes index and body, then the target.
bool V5R_MapFile::WriteSorted(const std::string& target, int flag, std::string_view text) {
    const std::string indexName = WorkFileName(unsorted_, kIndex);
    const std::string bodyName = WorkFileName(unsorted_, kBody);
    File index = CreateExclusive(indexName);
    File body = CreateExclusive(bodyName);
    if (!index || !body) return false;

    const unsigned threads = V5R_RecordSorter::MaxThreads();
    std::vector<PackedBlock> batch(64 * threads);
    std::size_t filled = 0;  // blocks of the batch in use; the last one is being packed
    std::uint32_t blockCount = 0, written = 0;
    std::uint64_t bodyOffset = 0;
    auto writeBatch = [&](std::size_t count) {
        if (!CompressBlocks(batch, count, threads)) return false;
        for (std::size_t i = 0; i < count; ++i) {
            PackedBlock& b = batch[i];
            const std::uint32_t keyLength = b.records ? v5r::BigEndianWord(b.raw.data()) : 0;
            // Block offsets and the record count are 32-bit words of the file: a build that
            // outgrows them is refused here rather than written as a file no reader takes.
            const std::uint64_t bodyEnd = bodyOffset + 4 + b.packed.size();
            if (bodyEnd > maxBodySize_ || b.records > UINT32_MAX - written) return false;
            const bool ok =
                WriteWord(index.get(), keyLength) &&
                (keyLength == 0 ||
                 std::fwrite(b.raw.data() + 4, 1, keyLength, index.get()) == keyLength) &&
                WriteWord(index.get(), 0) && WriteWord(index.get(), written + 1) &&
                WriteWord(index.get(), static_cast<std::uint32_t>(bodyOffset)) &&
                WriteWord(body.get(), static_cast<std::uint32_t>(b.raw.size())) &&
                std::fwrite(b.packed.data(), 1, b.packed.size(), body.get()) == b.packed.size();
            if (!ok) return false;
            bodyOffset = bodyEnd;
            ++blockCount;
            written += b.records;
            b.raw.clear();
            b.records = 0;
        }
        return true;
    };
    auto add = [&](const unsigned char* record, std::uint32_t size) {
        if (filled == 0 || batch[filled - 1].raw.size() + size > kMaxRecordSize) {
            if (filled == batch.size()) {
                if (!writeBatch(filled)) return false;
                filled = 0;
            }
            ++filled;
        }
        PackedBlock& b = batch[filled - 1];
        b.raw.insert(b.raw.end(), record, record + size);
        ++b.records;
        return true;
    };
    // A build without records still gets one empty block, so that readers find an index.
    if (!sorter_->Merge(add) || !writeBatch(std::max<std::size_t>(filled, 1))) return false;
    if (!CloseWritten(index) || !CloseWritten(body)) return false;

    // The target is written under a work name and renamed when whole, so that a failed build
    // never leaves a partial target nor damages the one it would have replaced.
    const std::string partial = WorkFileName(unsorted_, kTarget);
    File out = CreateExclusive(partial);
    if (!out) return false;
    bool ok = WriteWord(out.get(), flag < 0 ? 1 : 3) && WriteWord(out.get(), blockCount) &&
              WriteWord(out.get(), written);
    if (flag >= 0) {
        ok = ok && WriteWord(out.get(), static_cast<std::uint32_t>(flag)) &&
             WriteWord(out.get(), static_cast<std::uint32_t>(text.size())) &&
             std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    }
    ok = ok && AppendFile(indexName, out.get()) && AppendFile(bodyName, out.get());
    return CloseWritten(out) && ok && std::rename(partial.c_str(), target.c_str()) == 0;
}
