// Building keyed data files: the records go to an unsorted work file, an external merge sort
// puts them in key order, and the sorted records are packed into compressed blocks.
//
// Work files are created exclusively ("x"): a name that already exists, a stale file or a
// planted link, fails the build instead of being written through. Any failure removes the
// work files, leaves no partial target, and Finish reports it.

#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>

#include "support/keyed/V5R_MapFile.h"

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

// One work-file record: key length, key, data length, data.
struct WorkRecord {
    std::array<unsigned char, V5R_MapFile::kMaxRecordSize> bytes;
    std::uint32_t keyLength = 0;
    std::uint32_t size = 0;

    std::string Key() const {
        return std::string(reinterpret_cast<const char*>(&bytes[4]), keyLength);
    }
};

// 1 for a whole record, 0 at a clean end of file, -1 for a broken one.
int ReadWorkRecord(std::FILE* f, WorkRecord& r) {
    std::size_t got = std::fread(r.bytes.data(), 1, 4, f);
    if (got == 0 && std::feof(f)) return 0;
    if (got != 4) return -1;
    r.keyLength = v5r::BigEndianWord(r.bytes.data());
    if (r.keyLength > V5R_MapFile::kMaxRecordSize - 8) return -1;
    if (std::fread(&r.bytes[4], 1, r.keyLength + 4, f) != r.keyLength + 4) return -1;
    std::uint32_t dataLength = v5r::BigEndianWord(&r.bytes[4 + r.keyLength]);
    if (dataLength > V5R_MapFile::kMaxRecordSize - 8 - r.keyLength) return -1;
    if (std::fread(&r.bytes[8 + r.keyLength], 1, dataLength, f) != dataLength) return -1;
    r.size = r.keyLength + dataLength + 8;
    return 1;
}

bool WriteWorkRecord(std::FILE* f, const WorkRecord& r) {
    return std::fwrite(r.bytes.data(), 1, r.size, f) == r.size;
}

// Copies the rest of a run after the record in hand; false on a broken record or write.
bool CopyRest(std::FILE* from, WorkRecord& r, int state, std::FILE* to) {
    for (; state == 1; state = ReadWorkRecord(from, r)) {
        if (!WriteWorkRecord(to, r)) return false;
    }
    return state == 0;
}

bool AppendFile(const std::string& name, std::FILE* to) {
    File from = OpenRead(name);
    if (!from) return false;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), from.get())) > 0) {
        if (std::fwrite(chunk.data(), 1, n, to) != n) return false;
    }
    return !std::ferror(from.get());
}

const char* const kUnsorted = " (unsorted).tmp";
const char* const kSorted = " (sorted).tmp";
const char* const kIndex = " (index).tmp";
const char* const kBody = " (body).tmp";
const char* const kSort1 = " (sort1).tmp";
const char* const kSort2 = " (sort2).tmp";
const char* const kMerge = " (merge).tmp";
const char* const kTarget = " (target).tmp";

}  // namespace

std::string V5R_MapFile::WorkFileName(const std::string& source, std::string_view suffix) {
    std::size_t dot = source.rfind('.');
    return (dot == std::string::npos ? source : source.substr(0, dot)) + std::string(suffix);
}

void V5R_MapFile::Create(const std::string& targetPath) {
    if (unsortedFile_) std::fclose(unsortedFile_);
    target_ = targetPath;
    unsorted_ = WorkFileName(target_, kUnsorted);
    unsortedFile_ = std::fopen(unsorted_.c_str(), "wbx");
    buildFailed_ = unsortedFile_ == nullptr;
}

bool V5R_MapFile::AddRecord(int keyLength, const char* key, int dataLength, const char* data) {
    if (!unsortedFile_ || keyLength < 0 || dataLength < 0 || keyLength > kMaxRecordSize - 8 ||
        dataLength > kMaxRecordSize - 8 - keyLength) {
        buildFailed_ = true;
        return false;
    }
    bool ok =
        WriteWord(unsortedFile_, static_cast<std::uint32_t>(keyLength)) &&
        std::fwrite(key, 1, keyLength, unsortedFile_) == static_cast<std::size_t>(keyLength) &&
        WriteWord(unsortedFile_, static_cast<std::uint32_t>(dataLength)) &&
        std::fwrite(data, 1, dataLength, unsortedFile_) == static_cast<std::size_t>(dataLength);
    if (!ok) buildFailed_ = true;
    return ok;
}

bool V5R_MapFile::Finish(int flag, int textLength, const char* text) {
    bool createFailed = unsortedFile_ == nullptr;
    bool ok = !buildFailed_ && !createFailed;
    if (unsortedFile_) {
        File f(unsortedFile_);
        unsortedFile_ = nullptr;
        ok = CloseWritten(f) && ok;
    }
    std::string_view headerText;
    if (text && textLength > 0)
        headerText = std::string_view(text, static_cast<std::size_t>(textLength));
    ok = ok && WriteSorted(unsorted_, target_, flag, headerText);
    // Files that existed before Create failed to make the unsorted file are not ours to remove.
    if (!createFailed) RemoveWorkFiles();
    buildFailed_ = false;
    return ok;
}

void V5R_MapFile::RemoveWorkFiles() const {
    if (unsorted_.empty()) return;
    for (const char* suffix : {kSorted, kIndex, kBody, kSort1, kSort2, kMerge, kTarget}) {
        std::remove(WorkFileName(unsorted_, suffix).c_str());
    }
    std::remove(unsorted_.c_str());
}

// Writes one run in key order into sort2 and merges it into the accumulated sort1; on equal
// keys the record of the newer run goes first.
bool V5R_MapFile::FlushRun(std::FILE* random, const std::string& input, SortRun& run) {
    const std::string sort1 = WorkFileName(input, kSort1);
    const std::string sort2 = WorkFileName(input, kSort2);
    const std::string merge = WorkFileName(input, kMerge);
    auto record = std::make_unique<WorkRecord>();
    auto other = std::make_unique<WorkRecord>();
    {
        File out = CreateExclusive(sort2);
        if (!out) return false;
        for (const auto& [key, position] : run) {
            if (std::fseek(random, position, SEEK_SET) != 0 ||
                ReadWorkRecord(random, *record) != 1 || !WriteWorkRecord(out.get(), *record)) {
                return false;
            }
        }
        if (!CloseWritten(out)) return false;
    }
    run.clear();
    File out = CreateExclusive(merge);
    File newer = OpenRead(sort2);
    File older = OpenRead(sort1);
    if (!out || !newer) return false;
    int newState = ReadWorkRecord(newer.get(), *record);
    int oldState = older ? ReadWorkRecord(older.get(), *other) : 0;
    while (newState == 1 && oldState == 1) {
        if (other->Key() < record->Key()) {
            if (!WriteWorkRecord(out.get(), *other)) return false;
            oldState = ReadWorkRecord(older.get(), *other);
        } else {
            if (!WriteWorkRecord(out.get(), *record)) return false;
            newState = ReadWorkRecord(newer.get(), *record);
        }
    }
    if (older && !CopyRest(older.get(), *other, oldState, out.get())) return false;
    if (!CopyRest(newer.get(), *record, newState, out.get())) return false;
    if (!CloseWritten(out)) return false;
    newer.reset();
    older.reset();
    std::remove(sort1.c_str());
    std::remove(sort2.c_str());
    return std::rename(merge.c_str(), sort1.c_str()) == 0;
}

bool V5R_MapFile::SortWorkFile(const std::string& input, const std::string& output) {
    File sequential = OpenRead(input);
    File random = OpenRead(input);
    if (!sequential || !random) return false;
    SortRun run;
    auto record = std::make_unique<WorkRecord>();
    for (;;) {
        long position = std::ftell(sequential.get());
        int state = ReadWorkRecord(sequential.get(), *record);
        if (state < 0) return false;
        if (state == 1) run.emplace(record->Key(), position);
        if (run.size() == kRunSize || state == 0) {
            if (!FlushRun(random.get(), input, run)) return false;
        }
        if (state == 0) break;
    }
    std::remove(output.c_str());
    return std::rename(WorkFileName(input, kSort1).c_str(), output.c_str()) == 0;
}

bool V5R_MapFile::WriteSorted(const std::string& unsorted, const std::string& target, int flag,
                              std::string_view text) {
    const std::string sorted = WorkFileName(unsorted, kSorted);
    const std::string indexName = WorkFileName(unsorted, kIndex);
    const std::string bodyName = WorkFileName(unsorted, kBody);
    if (!SortWorkFile(unsorted, sorted)) return false;

    File in = OpenRead(sorted);
    File index = CreateExclusive(indexName);
    File body = CreateExclusive(bodyName);
    if (!in || !index || !body) return false;

    std::array<unsigned char, kMaxRecordSize> block;
    std::vector<unsigned char> packed(compressBound(kMaxRecordSize));
    std::uint32_t blockLength = 0, inBlock = 0, blockCount = 0, written = 0;
    std::uint64_t bodyOffset = 0;
    auto flush = [&]() {
        std::uint32_t keyLength = inBlock ? v5r::BigEndianWord(block.data()) : 0;
        uLongf packedLength = static_cast<uLongf>(packed.size());
        if (compress(packed.data(), &packedLength, block.data(), blockLength) != Z_OK) return false;
        // Block offsets and the record count are 32-bit words of the file: a build that
        // outgrows them is refused here rather than written as a file no reader takes.
        const std::uint64_t bodyEnd = bodyOffset + 4 + packedLength;
        if (bodyEnd > maxBodySize_ || inBlock > UINT32_MAX - written) return false;
        bool ok = WriteWord(index.get(), keyLength) &&
                  std::fwrite(block.data() + 4, 1, keyLength, index.get()) == keyLength &&
                  WriteWord(index.get(), 0) && WriteWord(index.get(), written + 1) &&
                  WriteWord(index.get(), static_cast<std::uint32_t>(bodyOffset)) &&
                  WriteWord(body.get(), blockLength) &&
                  std::fwrite(packed.data(), 1, packedLength, body.get()) == packedLength;
        bodyOffset = bodyEnd;
        ++blockCount;
        written += inBlock;
        blockLength = inBlock = 0;
        return ok;
    };
    auto record = std::make_unique<WorkRecord>();
    int state;
    while ((state = ReadWorkRecord(in.get(), *record)) == 1) {
        if (blockLength + record->size > kMaxRecordSize && !flush()) return false;
        std::memcpy(block.data() + blockLength, record->bytes.data(), record->size);
        blockLength += record->size;
        ++inBlock;
    }
    // A build without records still gets one empty block, so that readers find an index.
    if (state < 0 || ((inBlock > 0 || blockCount == 0) && !flush())) return false;
    if (!CloseWritten(index) || !CloseWritten(body)) return false;
    in.reset();

    // The target is written under a work name and renamed when whole, so that a failed build
    // never leaves a partial target nor damages the one it would have replaced.
    const std::string partial = WorkFileName(unsorted, kTarget);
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
