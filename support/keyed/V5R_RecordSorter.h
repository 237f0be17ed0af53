#pragma once
// Puts the records of a keyed data file build in key order.
//
// Records (key length, key, data length, data; lengths 4-byte big-endian) are gathered in
// memory runs of up to kRunBytes. A full run is sorted on a thread of its own, at most
// MaxThreads() runs at a time, and appended to the spill file as one sorted run; Merge then
// sorts the last run in memory, reads the spilled runs back beside it and hands the records
// out in order. At most MaxThreads() + 1 runs are in memory at once, and the merge holds one
// read buffer of kReadBuffer per spilled run.
//
// Order: keys as unsigned bytes, a key before every longer key it begins. Equal keys are
// ordered by groups of tieGroup records in input order: a later group's record first, and
// input order within a group, whatever the runs were.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class V5R_RecordSorter {
public:
    static constexpr std::size_t kRunBytes = 8u << 20;
    static constexpr std::size_t kReadBuffer = 64u << 10;

    // Spills into spill, a file opened for writing, which the sorter closes.
    V5R_RecordSorter(std::FILE* spill, std::string spillPath, std::size_t tieGroup);
    ~V5R_RecordSorter();
    V5R_RecordSorter(const V5R_RecordSorter&) = delete;
    V5R_RecordSorter& operator=(const V5R_RecordSorter&) = delete;

    // Appends one record; false when the records outnumber 32-bit counts or a spill failed.
    bool Add(const char* key, std::uint32_t keyLength, const char* data, std::uint32_t dataLength);
    // Ends the input and calls visit with every record (its bytes and size) in order; false
    // when a spill or a read failed or visit returned false.
    bool Merge(const std::function<bool(const unsigned char*, std::uint32_t)>& visit);

    // Threads a build may use: the machine's cores, at least 1 and at most 8.
    static unsigned MaxThreads();

    // Sort key of one record of a run.
    struct Entry {
        std::uint64_t prefix;  // first 8 key bytes, big-endian, zero-filled
        std::uint32_t offset;  // of the record in its run's bytes
        std::uint32_t sequence;
    };
    struct Run {
        std::vector<unsigned char> bytes;
        std::vector<Entry> entries;
    };

private:
    struct Spilled {
        std::uint64_t offset, length;
    };

    void StartRun();
    void SortAndSpill(Run run);
    std::vector<unsigned char> SortRun(Run run) const;
    bool Spill(const std::vector<unsigned char>& sorted);
    bool JoinAll();

    std::FILE* spill_;
    std::string spillPath_;
    std::size_t tieGroup_;
    Run run_;
    std::uint64_t added_ = 0;
    std::vector<std::thread> sorting_;
    // Guards the spill file, spilled_ and failed_ while sorting threads run.
    std::mutex spillLock_;
    std::uint64_t spillEnd_ = 0;
    std::vector<Spilled> spilled_;
    bool failed_ = false;
};
