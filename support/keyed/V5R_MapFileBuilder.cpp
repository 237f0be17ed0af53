// Building keyed data files: the records go to an unsorted work file, an external merge sort
// puts them in key order, and the sorted records are packed into compressed blocks.
//
// Work files are created exclusively ("x"): a name that already exists, a stale file or a
// planted link, fails the build instead of being written through. Any failure removes the
// work files, leaves no partial target, and Finish reports it.

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "support/core/FileSync.h"
#include "support/keyed/V5R_MapFile.h"
#include "support/keyed/V5R_RecordSorter.h"
#include "support/keyed/V5R_WorkerPool.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

void PutWord(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char b[4];
    v5r::PutBigEndianWord(b, v);
    out.insert(out.end(), b, b + 4);
}

// Copies the next chunk of in to out through a buffer: the bytes copied, 0 at the end, -1 on a
// failure.
ssize_t CopyChunk(int in, int out, std::vector<char>& chunk) {
    chunk.resize(1u << 20);
    const ssize_t got = ::read(in, chunk.data(), chunk.size());
    for (ssize_t put = 0; put < got;) {
        const ssize_t n = ::write(out, chunk.data() + put, static_cast<std::size_t>(got - put));
        if (n <= 0) return -1;
        put += n;
    }
    return got;
}

// Appends the file to `to`, a stream whose buffer is flushed first and which is not written
// through stdio again: the kernel copies the bytes, or read and write where it cannot.
bool AppendFile(const std::string& name, std::FILE* to) {
    if (std::fflush(to) != 0) return false;
    const int in = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::fileno(to);
    bool kernel = true;
    std::vector<char> chunk;
    ssize_t n = 0;
    for (;;) {
        n = kernel ? ::copy_file_range(in, nullptr, out, nullptr, 1u << 30, 0) : -1;
        if (n < 0 && kernel &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            kernel = false;
        }
        if (!kernel) n = CopyChunk(in, out, chunk);
        if (n <= 0) break;
    }
    return ::close(in) == 0 && n == 0;
}

// A packed block: its raw bytes, its record count and, once compressed, its zlib stream.
struct PackedBlock {
    std::vector<unsigned char> raw;
    std::uint32_t records = 0;
    std::vector<unsigned char> packed;
    bool compressed = false;
};

// A compressor of one thread: libdeflate at its fastest level. Readers need a zlib stream that
// inflates to the block, not one library's bytes; of the levels measured on listing blocks this
// one costs a quarter of zlib's default level's time for about 3 % more bytes.
struct DeflaterDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Deflater = std::unique_ptr<libdeflate_compressor, DeflaterDeleter>;
constexpr int kDeflateLevel = 1;

// Compresses batches of blocks on a pool of threads, each with a compressor of its own, so that
// threads and compressors are made once per build. A batch is compressed on a thread of its own
// (the pool's caller) while the builder fills the next: the builder hands it over with Start
// and takes it back with Finish, and touches neither the batch nor the result in between.
class BatchCompressor {
public:
    explicit BatchCompressor(unsigned threads) : pool_(threads) {
        for (unsigned i = 0; i < pool_.Threads(); ++i)
            deflaters_.emplace_back(libdeflate_alloc_compressor(kDeflateLevel));
    }
    ~BatchCompressor() { Wait(); }
    BatchCompressor(const BatchCompressor&) = delete;
    BatchCompressor& operator=(const BatchCompressor&) = delete;

    void Start(std::vector<PackedBlock>& blocks, std::size_t count) {
        Wait();
        blocks_ = &blocks;
        count_ = count;
        worker_ = std::thread([this] {
            pool_.Run(count_, [this](std::size_t i, unsigned worker) {
                Compress((*blocks_)[i], deflaters_[worker].get());
            });
        });
    }
    // The batch handed over last (null when none is pending), with its count; false when a
    // block of it failed.
    bool Finish(std::vector<PackedBlock>*& blocks, std::size_t& count) {
        Wait();
        blocks = blocks_;
        count = count_;
        blocks_ = nullptr;
        return !blocks ||
               std::all_of(blocks->begin(), blocks->begin() + static_cast<std::ptrdiff_t>(count),
                           [](const PackedBlock& b) { return b.compressed; });
    }

private:
    static void Compress(PackedBlock& b, libdeflate_compressor* c) {
        b.compressed = false;
        if (!c) return;
        b.packed.resize(libdeflate_zlib_compress_bound(c, b.raw.size()));
        const std::size_t size = libdeflate_zlib_compress(c, b.raw.data(), b.raw.size(),
                                                          b.packed.data(), b.packed.size());
        b.packed.resize(size);
        b.compressed = size > 0;
    }
    void Wait() {
        if (worker_.joinable()) worker_.join();
    }

    V5R_WorkerPool pool_;
    std::vector<Deflater> deflaters_;
    std::vector<PackedBlock>* blocks_ = nullptr;
    std::size_t count_ = 0;
    std::thread worker_;
};

const char* const kUnsorted = " (unsorted).tmp";
const char* const kBody = " (body).tmp";
const char* const kTarget = " (target).tmp";
constexpr std::size_t kBodyBuffer = 1u << 20;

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
    for (const char* suffix : {kBody, kTarget}) {
        std::remove(WorkFileName(unsorted_, suffix).c_str());
    }
    std::remove(unsorted_.c_str());
}

// Packs the sorted records into blocks of at most kMaxRecordSize raw bytes, compresses each
// batch of them on all threads while the merge fills the next, and writes the body to a work
// file and the index to memory, then the target: header, index, body.
bool V5R_MapFile::WriteSorted(const std::string& target, int flag, std::string_view text) {
    const std::string bodyName = WorkFileName(unsorted_, kBody);
    // Blocks go out 1 MB at a time rather than in a system call per 4 KB block; the buffer is
    // made before the file, so that it outlives the file's closing on every return.
    std::vector<char> bodyBuffer(kBodyBuffer);
    File body = CreateExclusive(bodyName);
    if (!body) return false;
    std::setvbuf(body.get(), bodyBuffer.data(), _IOFBF, bodyBuffer.size());
    std::vector<unsigned char> index;

    const unsigned threads = V5R_RecordSorter::MaxThreads();
    // Two batches: the merge fills one while the other is compressed, then written in order.
    std::array<std::vector<PackedBlock>, 2> batches;
    for (std::vector<PackedBlock>& b : batches) b.resize(64 * threads);
    std::vector<PackedBlock>* batch = &batches[0];
    BatchCompressor compressor(threads);
    std::size_t filled = 0;  // blocks of the batch in use; the last one is being packed
    std::uint32_t blockCount = 0, written = 0;
    std::uint64_t bodyOffset = 0;
    auto writeBlocks = [&](std::vector<PackedBlock>& blocks, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            PackedBlock& b = blocks[i];
            const std::uint32_t keyLength = b.records ? v5r::BigEndianWord(b.raw.data()) : 0;
            // Block offsets and the record count are 32-bit words of the file: a build that
            // outgrows them is refused here rather than written as a file no reader takes.
            const std::uint64_t bodyEnd = bodyOffset + 4 + b.packed.size();
            if (bodyEnd > maxBodySize_ || b.records > UINT32_MAX - written) return false;
            PutWord(index, keyLength);
            if (keyLength > 0)
                index.insert(index.end(), b.raw.data() + 4, b.raw.data() + 4 + keyLength);
            PutWord(index, 0);
            PutWord(index, written + 1);
            PutWord(index, static_cast<std::uint32_t>(bodyOffset));
            const bool ok =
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
    // Writes the batch whose compression was started last, if there is one.
    auto writePending = [&] {
        std::vector<PackedBlock>* pending = nullptr;
        std::size_t count = 0;
        return compressor.Finish(pending, count) && (!pending || writeBlocks(*pending, count));
    };
    auto add = [&](const unsigned char* record, std::uint32_t size) {
        if (filled == 0 || (*batch)[filled - 1].raw.size() + size > kMaxRecordSize) {
            if (filled == batch->size()) {
                if (!writePending()) return false;
                compressor.Start(*batch, filled);
                batch = batch == &batches[0] ? &batches[1] : &batches[0];
                filled = 0;
            }
            ++filled;
        }
        PackedBlock& b = (*batch)[filled - 1];
        b.raw.insert(b.raw.end(), record, record + size);
        ++b.records;
        return true;
    };
    // A build without records still gets one empty block, so that readers find an index.
    if (!sorter_->Merge(add) || !writePending()) return false;
    filled = std::max<std::size_t>(filled, 1);
    compressor.Start(*batch, filled);
    if (!writePending()) return false;
    if (!CloseWritten(body)) return false;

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
    ok = ok && std::fwrite(index.data(), 1, index.size(), out.get()) == index.size() &&
         AppendFile(bodyName, out.get());
    return CloseWritten(out) && ok && v5r::SyncAndRename(partial, target);
}
