#pragma once
// Puts the records of a keyed data file build in key order.
//
// Records (key length, key, data length, data; lengths 4-byte big-endian) are gathered in
// memory runs of up to kRunBytes. A full run is sorted on a thread of its own, at most
// MaxThreads() runs at a time, and its records are copied in order, each after its sequence
// number, into a sorted run kept in memory while the kept runs fit the sorter's budget, else
// into the spill file; the run's buffers then serve a later run. Merge sorts the last run in
// slices on several threads, each slice a sorted run of its own, reads the spilled runs back
// and hands the records of all runs out in order. The merge holds one read buffer of
// kReadBuffer per spilled run.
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

#include "support/keyed/V5R_HugePageAllocator.h"

class V5R_RecordSorter {
public:
    static constexpr std::size_t kRunBytes = 8u << 20;
    static constexpr std::size_t kReadBuffer = 64u << 10;
    // Bytes of the sorted runs kept in memory before runs are spilled.
    static constexpr std::size_t kKeptBytes = 64u << 20;

    // Spills into spill, a file opened for writing, which the sorter closes; keeps sorted runs
    // of up to keptBytes in memory.
    V5R_RecordSorter(std::FILE* spill, std::string spillPath, std::size_t tieGroup,
                     std::size_t keptBytes = kKeptBytes);
    ~V5R_RecordSorter();
    V5R_RecordSorter(const V5R_RecordSorter&) = delete;
    V5R_RecordSorter& operator=(const V5R_RecordSorter&) = delete;

    // Appends one record; false when the records outnumber 32-bit counts or a spill failed.
    bool Add(const char* key, std::uint32_t keyLength, const char* data, std::uint32_t dataLength);
    // Ends the input and calls visit with every record (its bytes and size) in order; false
    // when a spill or a read failed or visit returned false.
    bool Merge(const std::function<bool(const unsigned char*, std::uint32_t)>& visit);

    // Threads a build may use: the cores this process may run on, at least 1 and at most 8.
    static unsigned MaxThreads();

    // Sort key of one record of a run.
    struct Entry {
        std::uint64_t prefix;  // first 8 key bytes, big-endian, zero-filled
        std::uint64_t next;    // the 8 key bytes after those, the same way
        std::uint32_t offset;  // of the record in its run's bytes
        std::uint32_t sequence;
    };
    // Buffers of huge pages: the records of a run and its sorted runs.
    using Bytes = std::vector<unsigned char, V5R_HugePageAllocator<unsigned char>>;
    // A run's records and their sort keys.
    struct Run {
        Bytes bytes;
        std::vector<Entry, V5R_HugePageAllocator<Entry>> entries;
    };
    // The order of two entries of one run.
    struct EntryOrder;

private:
    struct Spilled {
        std::uint64_t offset, length;
    };

    void StartRun();
    void SortAndStore(Run run);
    std::vector<Bytes> SortSlices(Run& run) const;
    bool Spill(const Run& run, const std::vector<std::size_t>& slices, const EntryOrder& order);
    bool JoinAll();

    std::FILE* spill_;
    std::string spillPath_;
    std::size_t tieGroup_;
    std::size_t keptLimit_;
    Run run_;
    std::uint64_t added_ = 0;
    std::vector<std::thread> sorting_;
    // Guards the spill file's end, spilled_, kept_, keptBytes_, spare_ and failed_ while
    // sorting threads run.
    std::mutex spillLock_;
    std::uint64_t spillEnd_ = 0;
    std::vector<Spilled> spilled_;
    std::vector<Bytes> kept_;
    std::size_t keptBytes_ = 0;
    std::vector<Run> spare_;
    bool failed_ = false;
};
