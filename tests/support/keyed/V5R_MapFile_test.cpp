/*
 * Exercises building, reading and searching of sorted keyed files, along with the way failed
 * builds and damaged files are handled. Build writes a record list through V5R_MapFile, while
 * MakeWithTool has a Python script write the same records, so what the reader accepts and what the
 * builder writes can each be checked against a second implementation. ReadFile parses a file by
 * hand, without V5R_MapFile, so that two writers can be compared block by block. Calls to the
 * builder run Create, AddRecord for each record, then Finish, and only then is the file attached
 * for reading. Record numbers start at 1 throughout. Each test works in a ScratchDir of its own,
 * and several tests list that folder to see which files a build leaves.
 */
#include "support/keyed/V5R_MapFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/core/BigEndian.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "support/keyed/V5R_Index.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ScratchDir;
using Records = std::vector<std::pair<std::string, std::string>>;

// Records are added in the order given; sorting is the builder's work. A flag of -1 with no text
// gives a version 1 file, as the tests below check. The checks are EXPECT and not ASSERT because a
// fatal assertion needs a function that returns void, so a failed build still returns its path and
// the caller fails again on reading it.
fs::path Build(const ScratchDir& dir, const Records& records, int flag = -1,
               const std::string& text = "", const std::string& name = "index.map") {
    V5R_MapFile builder;
    fs::path target = dir / name;
    builder.Create(target.string());
    for (const auto& [key, data] : records) {
        EXPECT_TRUE(builder.AddRecord(static_cast<int>(key.size()), key.data(),
                                      static_cast<int>(data.size()), data.data()));
    }
    EXPECT_TRUE(builder.Finish(flag, static_cast<int>(text.size()), text.data()));
    return target;
}

// A file written by tools/make_keyed_file.py, an implementation of the format of its own.
fs::path MakeWithTool(const ScratchDir& dir, const Records& records, int version,
                      const std::string& options = "") {
    std::string input;
    // One record a line with a tab between key and data, so records holding tabs or newlines can't
    // be passed this way; such cases go through Build.
    for (const auto& [key, data] : records) input += key + "\t" + data + "\n";
    fs::path in = dir.Write("records.txt", input);
    fs::path out = dir / ("tool-v" + std::to_string(version) + ".map");
    // The paths are quoted for the shell, but the options go in bare so that the shell splits
    // them; a text with spaces has to bring its own quotes, as in --text 'flag and text'.
    std::string command = "python3 '" +
                          (varolis::testing::SourceDir() / "tools/make_keyed_file.py").string() +
                          "' '" + out.string() + "' --version " + std::to_string(version) + " " +
                          options + " < '" + in.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return out;
}

// Built from pointer and length, so a zero byte inside a key or its data doesn't cut the string
// short.
std::string KeyOf(V5R_MapFile& map, int n) { return std::string(map.GetKey(n), map.GetKeyLen(n)); }
std::string DataOf(V5R_MapFile& map, int n) {
    return std::string(map.GetData(n), map.GetDataLen(n));
}

// The walk hits every number once only while count shares no factor with the stride: for 5000 it
// gives 0, 2919, 838 and so on. The product is an int, and with the default stride it overflows
// from i = 271182 on, which bounds the count.
Records Numbered(int count, int stride = 7919) {
    Records records;
    for (int i = 0; i < count; ++i) {
        int k = (i * stride) % count;  // every number once, out of order
        char key[32];
        // Padding to six digits makes byte order equal number order, so number k ends up at record
        // k + 1, and each key is 10 bytes long for counts up to a million.
        std::snprintf(key, sizeof key, "NAME%06d", k);
        records.emplace_back(key, "data of " + std::to_string(k));
    }
    return records;
}

// Takes the records by value to sort its own copy by key bytes, the order in which an unfolded
// file must hold them. A fatal failure here leaves only this helper; the calling test goes on.
void ExpectSortedContents(V5R_MapFile& map, Records records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Checked first because reading a record number beyond the file throws, which would hide the
    // plain difference in counts.
    ASSERT_EQ(map.GetRecordCountOfFile(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        int n = static_cast<int>(i) + 1;
        ASSERT_EQ(KeyOf(map, n), records[i].first) << n;
        ASSERT_EQ(DataOf(map, n), records[i].second) << n;
    }
}

TEST(V5R_MapFile, BuildsAndReadsBackRecordsGivenInAnyOrder) {
    ScratchDir dir;
    Records records = Numbered(5000);
    fs::path file = Build(dir, records);
    V5R_MapFile map;
    ASSERT_TRUE(map.Attach(file.string(), 0));
    EXPECT_EQ(map.GetVersion(), 1u);
    // With several blocks, the reads and finds below have to cross block borders and choose the
    // right block.
    EXPECT_GT(map.GetBlockCount(), 10u);
    ExpectSortedContents(map, records);
    // The first and last records and two in the middle, so that both ends of the search are met.
    for (int k : {0, 1, 2499, 4999}) {
        char key[32];
        std::snprintf(key, sizeof key, "NAME%06d", k);
        int record = 0;
        ASSERT_TRUE(map.Find(static_cast<int>(std::strlen(key)), key, record)) << key;
        EXPECT_EQ(record, k + 1);
    }
    // Only the unsorted records' target remains: no work file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Each version adds to the header: version 2 a text, version 3 a flag as well. Where a version has
// no such field, the reader is expected to answer 0 or an empty text.
TEST(V5R_MapFile, ReadsEveryVersionWrittenByAnIndependentWriter) {
    ScratchDir dir;
    Records records = Numbered(600);
    struct Case {
        int version;
        std::string options;
        std::uint32_t flag;
        std::string text;
    } cases[] = {
        {0, "--block-size 300", 0, ""},
        {1, "", 0, ""},
        {2, "--text 'built by the tool'", 0, "built by the tool"},
        {3, "--flag 7 --text 'flag and text'", 7, "flag and text"},
    };
    for (const Case& c : cases) {
        V5R_MapFile map;
        ASSERT_TRUE(map.Attach(MakeWithTool(dir, records, c.version, c.options).string(), 0));
        EXPECT_EQ(map.GetVersion(), static_cast<std::uint32_t>(c.version));
        EXPECT_EQ(map.GetFlag(), c.flag);
        EXPECT_EQ(map.GetText(), c.text);
        ExpectSortedContents(map, records);
    }
}

std::string BytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A block's raw bytes from its zlib stream, or a note saying why not: the stream must inflate
// to exactly rawLength bytes and end with the stored bytes.
std::string Inflated(std::string_view stored, std::uint32_t rawLength) {
    std::string raw(rawLength + 1, '\0');  // a byte to spare shows a stream that runs longer
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "(no inflater)";
    // Without ZLIB_CONST zlib declares its input pointer as non-const, though inflate doesn't
    // write through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    z.avail_in = static_cast<uInt>(stored.size());
    z.next_out = reinterpret_cast<Bytef*>(raw.data());
    z.avail_out = static_cast<uInt>(raw.size());
    const int status = inflate(&z, Z_FINISH);
    // All three conditions are needed: the stream ended, no stored bytes follow it, and the length
    // is exact. For a raw length of 100 the buffer holds 101 bytes, so a stream of 101 ends
    // normally and is caught by total_out, while a longer one never reaches Z_STREAM_END.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0 && z.total_out == rawLength;
    raw.resize(z.total_out);
    inflateEnd(&z);
    return whole ? raw : "(not one whole stream of the raw length)";
}

// What a reader takes from a keyed data file of version 1 to 3: the header, the block index
// (first key, reserved word and first record; the offsets only place the blocks) and every
// block's raw bytes, inflated from the stream stored at its offset up to the next block. The
// streams' own bytes, which no reader needs, are left out but for each one's zlib header.
struct Readable {
    std::vector<std::uint32_t> header;  // version, blocks, records, and a flag from version 3
    std::string text;
    std::vector<std::string> index;  // per block: key, reserved word and first record
    std::vector<std::string> blocks;
    std::vector<unsigned char> streamFlags;  // the second byte of each block's stream
};

// Both lambdas move the one cursor, so the order of the calls is the layout of the file. A read
// beyond the end throws, which fails the calling test.
Readable ReadFile(const fs::path& file) {
    const std::string bytes = BytesOf(file);
    std::size_t at = 0;
    auto word = [&] {
        if (at + 4 > bytes.size()) throw std::runtime_error("cut off at " + std::to_string(at));
        at += 4;
        return v5r::BigEndianWord(reinterpret_cast<const unsigned char*>(bytes.data()) + at - 4);
    };
    auto text = [&](std::uint32_t length) {
        // Compared by subtraction, since adding a huge length to the position could wrap; the
        // position never exceeds the size here because word() checks before it advances.
        if (length > bytes.size() - at)
            throw std::runtime_error("cut off at " + std::to_string(at));
        at += length;
        return bytes.substr(at - length, length);
    };
    Readable r;
    for (int i = 0; i < 3; ++i) r.header.push_back(word());
    // The flag comes before the text's length word, so these two lines can't be swapped.
    if (r.header[0] >= 3) r.header.push_back(word());
    if (r.header[0] >= 2) r.text = text(word());
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < r.header[1]; ++i) {
        std::string entry = text(word());
        // An entry reads as key|reserved|first record. The offset after them is kept apart,
        // because it depends on compressed sizes and would differ between writers using different
        // zlib levels.
        for (int w = 0; w < 2; ++w) entry += "|" + std::to_string(word());
        r.index.push_back(entry);
        offsets.push_back(word());
    }
    const std::size_t body = at;
    // Offsets count from the end of the index. The extra one marks the end of the file, so the
    // last block gets its length the same way as the others, as the distance to the next offset.
    offsets.push_back(static_cast<std::uint32_t>(bytes.size() - body));
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
        at = body + offsets[i];
        const std::uint32_t rawLength = word();
        // A block needs its 4-byte raw length and at least the 2-byte zlib header; otherwise
        // stored[1] below would lie outside the block.
        if (offsets[i + 1] < offsets[i] + 6) throw std::runtime_error("block " + std::to_string(i));
        const std::string_view stored =
            std::string_view(bytes).substr(at, body + offsets[i + 1] - at);
        r.streamFlags.push_back(static_cast<unsigned char>(stored[1]));
        r.blocks.push_back(Inflated(stored, rawLength));
    }
    return r;
}

// Blocks are packed and compressed in batches on several threads while the merge goes on; the
// file still reads as a writer's that packs and compresses one block after the other (zlib at
// its default level), over many batches (64 blocks a thread each): the same header, block
// index and blocks, each a whole zlib stream.
TEST(V5R_MapFile, ReadsAsTheFileOfAnIndependentWriter) {
    ScratchDir dir;
    Records records;
    // Fewer records than one run holds, in scattered order, with data of varying length so that
    // blocks don't all close after the same number of records.
    for (int i = 0; i < 120000; ++i) {
        const int k = (i * 7919) % 120000;
        char key[32];
        std::snprintf(key, sizeof key, "KEY%06d", k);
        records.emplace_back(key, "listing " + std::to_string(k * 31) + " of street " +
                                      std::to_string(k % 977) + " in " + std::to_string(k % 13));
    }
    // A flag of -1 without text must match the tool's version 1, and a flag with text its version
    // 3, so both header forms are compared.
    const struct {
        int flag;
        std::string text;
        int version;
        std::string options;
    } cases[] = {{-1, "", 1, ""}, {5, "built", 3, "--flag 5 --text built"}};
    for (const auto& c : cases) {
        const fs::path ours =
            Build(dir, records, c.flag, c.text, "ours" + std::to_string(c.version) + ".map");
        const Readable written = ReadFile(ours);
        const Readable theirs = ReadFile(MakeWithTool(dir, records, c.version, c.options));
        // 2 * 64 * 8 is 1024 blocks, which means more than two full batches even when eight
        // threads take 64 blocks each.
        ASSERT_GT(written.blocks.size(), 2 * 64 * 8u) << "too few blocks for several batches";
        EXPECT_EQ(written.header, theirs.header) << c.version;
        EXPECT_EQ(written.text, theirs.text) << c.version;
        EXPECT_EQ(written.index, theirs.index) << c.version;
        ASSERT_EQ(written.blocks.size(), theirs.blocks.size()) << c.version;
        // Sizes were asserted equal just before, so indexing both lists is in range. The first
        // differing block ends the test instead of flooding the output with binary data.
        for (std::size_t i = 0; i < written.blocks.size(); ++i)
            ASSERT_EQ(written.blocks[i], theirs.blocks[i]) << c.version << " block " << i;
    }
}

// A build spends most of its time deflating blocks: they are deflated at the fastest level,
// which each stream's zlib header names (FLEVEL, its top two bits, 0), and still read as the
// block raw (above).
TEST(V5R_MapFile, DeflatesItsBlocksAtTheFastestLevel) {
    ScratchDir dir;
    const Readable file = ReadFile(Build(dir, Numbered(5000)));
    ASSERT_GT(file.blocks.size(), 10u);
    // The shift leaves the two level bits: 0x01 gives 0, while 0x9C, the usual byte at zlib's
    // default level, gives 2.
    for (std::size_t i = 0; i < file.streamFlags.size(); ++i)
        EXPECT_EQ(file.streamFlags[i] >> 6, 0) << "block " << i;
}

TEST(V5R_MapFile, WritesVersionThreeWithFlagAndText) {
    ScratchDir dir;
    fs::path file = Build(dir, {{"B", "2"}, {"A", "1"}}, 1, "header text");
    V5R_MapFile map;
    map.Attach(file.string(), 0);
    EXPECT_EQ(map.GetVersion(), 3u);
    EXPECT_EQ(map.GetFlag(), 1u);
    EXPECT_EQ(map.GetText(), "header text");
    ExpectSortedContents(map, {{"A", "1"}, {"B", "2"}});
}

// Keys AA00..AA39, AB00..AB39, ... in blocks of a few records, so that prefixes span blocks.
class SmallBlocks : public ::testing::Test {
protected:
    // The loops add the keys already sorted, so records_[i] is record i + 1: AA takes 1 to 40, AB
    // 41 to 80 and AC 81 to 120. The tests count on these numbers.
    void SetUp() override {
        for (char second : {'A', 'B', 'C'}) {
            for (int i = 0; i < 40; ++i) {
                char key[8];
                std::snprintf(key, sizeof key, "A%c%02d", second, i);
                records_.emplace_back(key, "x");
            }
        }
        map_.Attach(MakeWithTool(dir_, records_, 1, "--block-size 60").string(), 0);
        // More than 20 blocks for 120 records means fewer than six records a block on average, so
        // a prefix with ten or forty matches can't fit in one. A fatal failure in SetUp keeps the
        // test body from running.
        ASSERT_GT(map_.GetBlockCount(), 20u);
    }

    int Find(const std::string& key, bool& found) {
        // Starts at -1, which is no record number, so a search that leaves the result unset shows
        // up.
        int record = -1;
        found = map_.Find(static_cast<int>(key.size()), key.data(), record);
        return record;
    }

    int Count(const std::string& key) {
        int count = -1;
        // The return value is dropped because the tests look at the count, which has to be set to
        // 0 on a miss too.
        map_.FindRange(static_cast<int>(key.size()), key.data(), count);
        return count;
    }

    ScratchDir dir_;
    Records records_;
    V5R_MapFile map_;
};

TEST_F(SmallBlocks, PrefixFindsItsFirstRecordAcrossBlocks) {
    bool found = false;
    EXPECT_EQ(Find("AB", found), 41);
    EXPECT_TRUE(found);
    // AB1 first matches AB10, ten records after AB00 at 41, hence 51.
    EXPECT_EQ(Find("AB1", found), 51);
    EXPECT_TRUE(found);
    EXPECT_EQ(Find("AC39", found), 120);
    EXPECT_TRUE(found);
    for (int i = 0; i < 120; ++i) {
        EXPECT_EQ(Find(records_[i].first, found), i + 1);
        EXPECT_TRUE(found);
    }
}

// A miss still answers with a record number: the last record for a probe past the end, the first
// for one before the start. A probe that is a prefix of a key counts as found, but a key that is a
// prefix of the probe doesn't.
TEST_F(SmallBlocks, MissesGiveNeighbouringRecords) {
    bool found = true;
    EXPECT_EQ(Find("ZZ", found), 120);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(Find("A", found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(Find("0", found), 1);
    EXPECT_FALSE(found);
    EXPECT_EQ(Find("AB005", found), 41);  // longer than the key it starts with
    EXPECT_FALSE(found);
}

TEST_F(SmallBlocks, RangesCountEveryMatchingRecord) {
    EXPECT_EQ(Count("A"), 120);
    EXPECT_EQ(Count("AA"), 40);
    EXPECT_EQ(Count("AB"), 40);
    EXPECT_EQ(Count("AC"), 40);
    EXPECT_EQ(Count("AB1"), 10);
    EXPECT_EQ(Count("AC39"), 1);
    // These ten, AC30 to AC39, are the last records of the file, so the range has no following key
    // to end on.
    EXPECT_EQ(Count("AC3"), 10);
    // An empty prefix matches every key.
    EXPECT_EQ(Count(""), 120);
    EXPECT_EQ(Count("AD"), 0);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(Count(records_[i].first), 1) << i;
}

TEST(V5R_MapFile, RangeEndingOnAByteThatWouldWrapIsCounted) {
    // Raising the last byte of "A\xFF" wraps to "A\0", a key before the matches.
    ScratchDir dir;
    // The literals are split after \xFF because a hex escape takes in every hex digit that
    // follows, so the 1 or 2 would otherwise become part of it.
    Records records = {{"A\xFF", "1"},
                       {"A\xFF"
                        "1",
                        "2"},
                       {"A\xFF"
                        "2",
                        "3"},
                       {"B", "4"}};
    V5R_MapFile map;
    map.Attach(Build(dir, records).string(), 0);
    int count = 0;
    ASSERT_TRUE(map.FindRange(2, "A\xFF", count));
    EXPECT_EQ(count, 3);
}

TEST(V5R_MapFile, RecordNumbersOutsideTheFileThrow) {
    ScratchDir dir;
    V5R_MapFile map;
    map.Attach(Build(dir, {{"A", "1"}, {"B", "2"}}).string(), 0);
    EXPECT_EQ(KeyOf(map, 1), "A");
    EXPECT_EQ(KeyOf(map, 2), "B");
    EXPECT_FALSE(map.IsValidRecord(0));
    EXPECT_FALSE(map.IsValidRecord(3));
    // Member pointers run both getters through the same checks; each must throw with its own name
    // as the text.
    struct {
        const char* (V5R_MapFile::*get)(int);
        const char* text;
    } pointers[] = {{&V5R_MapFile::GetKey, "V5R_MapFile::GetKey()"},
                    {&V5R_MapFile::GetData, "V5R_MapFile::GetData()"}};
    for (const auto& p : pointers) {
        // Record numbers start at 1, so 0 and 3 are the nearest numbers outside a file of two
        // records.
        for (int n : {0, 3}) {
            try {
                (map.*p.get)(n);
                ADD_FAILURE() << p.text;
            } catch (const V5R_EXCEPTION& e) {
                EXPECT_STREQ(e.what(), p.text);
            }
        }
    }
    EXPECT_THROW(map.GetKeyLen(3), V5R_EXCEPTION);
    EXPECT_THROW(map.GetDataLen(0), V5R_EXCEPTION);
}

// With encoding 0 the bytes must match exactly. With kWinAnsi, case and accents are folded on both
// sides, so cafe and caf\xE9 both meet the stored CAF\xC9.
TEST(V5R_MapFile, KeyEncodingDecidesHowProbesMeetKeys) {
    ScratchDir dir;
    fs::path file = Build(dir, {{"CAF\xC9", "1"}, {"SMITH", "2"}});
    V5R_MapFile exact;
    exact.Attach(file.string(), 0);
    int record = 0;
    EXPECT_FALSE(exact.Find(5, "smith", record));
    EXPECT_TRUE(exact.Find(5, "SMITH", record));

    V5R_MapFile folded;
    folded.Attach(file.string(), v5r::FontEncoding::kWinAnsi);
    EXPECT_TRUE(folded.Find(5, "smith", record));
    EXPECT_EQ(record, 2);
    EXPECT_TRUE(folded.Find(4, "cafe", record));
    EXPECT_TRUE(folded.Find(4, "caf\xE9", record));
    EXPECT_EQ(record, 1);
    EXPECT_EQ(KeyOf(folded, 1), "CAF\xC9");  // keys come back as stored
}

// Finish succeeds without a single AddRecord, and the file it writes attaches like any other;
// searches answer false instead of throwing.
TEST(V5R_MapFile, EmptyBuildIsReadableAndFindsNothing) {
    ScratchDir dir;
    V5R_MapFile map;
    map.Attach(Build(dir, {}).string(), 0);
    EXPECT_EQ(map.GetRecordCountOfFile(), 0u);
    int record = 0, count = 0;
    EXPECT_FALSE(map.Find(1, "A", record));
    EXPECT_FALSE(map.FindRange(1, "A", count));
    EXPECT_EQ(count, 0);
}

TEST(V5R_MapFile, RecordsFillingExactlyOneBlockShareIt) {
    ScratchDir dir;
    // Two records of 2048 bytes each (key 8 + data 2032 + 8) fill 4096 bytes.
    Records fits = {{"KEY00001", std::string(2032, 'a')}, {"KEY00002", std::string(2032, 'b')}};
    V5R_MapFile map;
    map.Attach(Build(dir, fits, -1, "", "fits.map").string(), 0);
    EXPECT_EQ(map.GetBlockCount(), 1u);
    Records over = fits;
    // One more byte makes 4097, so the second record must open a block of its own.
    over[1].second += "c";
    // The same reader is attached again without a step between, so nothing of the first file may
    // remain in it.
    map.Attach(Build(dir, over, -1, "", "over.map").string(), 0);
    EXPECT_EQ(map.GetBlockCount(), 2u);
    ExpectSortedContents(map, over);
}

// Equal keys from different runs come out with the later run first, so their order isn't the order
// in which they were added.
TEST(V5R_MapFile, SecondRunPutsItsEqualKeysFirst) {
    ScratchDir dir;
    // With the first DUPLICATE this makes exactly kRunSize records, a full run, so the one added
    // last has to start a second. DUPLICATE sorts before the NAME keys, which puts the two at
    // records 1 and 2 and NAME000000 at 3.
    Records records = Numbered(static_cast<int>(V5R_MapFile::kRunSize) - 1);
    records.insert(records.begin(), {"DUPLICATE", "first run"});
    records.emplace_back("DUPLICATE", "second run");  // record 200001: a run of its own
    V5R_MapFile map;
    map.Attach(Build(dir, records).string(), 0);
    int record = 0;
    // Find gives the first of the equal keys, so the other one is at the next record number.
    ASSERT_TRUE(map.Find(9, "DUPLICATE", record));
    EXPECT_EQ(DataOf(map, record), "second run");
    EXPECT_EQ(DataOf(map, record + 1), "first run");
    EXPECT_EQ(map.GetRecordCountOfFile(), V5R_MapFile::kRunSize + 1);
    EXPECT_EQ(KeyOf(map, 1), "DUPLICATE");
    EXPECT_EQ(KeyOf(map, 3), "NAME000000");
}

TEST(V5R_MapFile, WorkFileNamesCutAtTheLastDotOfThePath) {
    EXPECT_EQ(V5R_MapFile::WorkFileName("/books/s01/name.map", " (unsorted).tmp"),
              "/books/s01/name (unsorted).tmp");
    // The last dot is looked for in the folders too: here it is the one in v1.2, so the rest of
    // the path is dropped and the work file lands in /books.
    EXPECT_EQ(V5R_MapFile::WorkFileName("/books/v1.2/name", " (unsorted).tmp"),
              "/books/v1 (unsorted).tmp");
    EXPECT_EQ(V5R_MapFile::WorkFileName("name", " (sorted).tmp"), "name (sorted).tmp");
    EXPECT_EQ(V5R_MapFile::WorkFileName("/x/name (unsorted).tmp", " (sorted).tmp"),
              "/x/name (unsorted) (sorted).tmp");
}

// Each builder has its own scope, so it is destroyed before the next case and before the folder is
// listed at the end.
TEST(V5R_MapFile, FailedBuildsReportAndLeaveNothingBehind) {
    ScratchDir dir;
    {
        V5R_MapFile builder;  // record too large for a block
        builder.Create((dir / "big.map").string());
        // With a 1-byte key and 8 bytes for the lengths this makes 4105 bytes, over the 4096 of a
        // block.
        std::string data(4096, 'x');
        EXPECT_FALSE(builder.AddRecord(1, "K", static_cast<int>(data.size()), data.data()));
        // The length must be refused before any data is read, as the buffer holds only 4096 bytes,
        // and adding the key and overhead to it would overflow an int.
        EXPECT_FALSE(builder.AddRecord(1, "K", std::numeric_limits<int>::max(), data.data()));
        // A refused record fails the whole build; Finish doesn't write a file that lacks it.
        EXPECT_FALSE(builder.Finish(-1));
    }
    {
        V5R_MapFile builder;  // folder missing
        builder.Create((dir / "missing/x.map").string());
        // The result isn't checked here or in the next two cases: what counts is that Finish
        // reports the failure, whichever call met it first.
        builder.AddRecord(1, "K", 1, "D");
        EXPECT_FALSE(builder.Finish(-1));
    }
    {
        V5R_MapFile builder;  // a stale work file of the build is never written through
        // The name follows from cutting at the last dot twice: stale.map gives stale
        // (unsorted).tmp, and that gives stale (unsorted) (body).tmp. The listing at the end
        // expects this file to be gone as well.
        dir.Write("stale (unsorted) (body).tmp", "stale");
        builder.Create((dir / "stale.map").string());
        builder.AddRecord(1, "K", 1, "D");
        EXPECT_FALSE(builder.Finish(-1));
    }
    {
        V5R_MapFile builder;  // the target's name is taken by a folder
        // The folder isn't empty, so it can't be replaced by renaming a file over it, and its
        // content must survive the failed build.
        fs::create_directories(dir / "taken.map/inside");
        builder.Create((dir / "taken.map").string());
        builder.AddRecord(1, "K", 1, "D");
        EXPECT_FALSE(builder.Finish(-1));
        EXPECT_TRUE(fs::is_directory(dir / "taken.map/inside"));
    }
    std::vector<std::string> left;
    // Lists the top level only, in no fixed order, hence the unordered match below.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("taken.map"));
}

// Block offsets are 32-bit words: a body that outgrows them is refused by Finish, not written as
// a file that Attach refuses. The limit is lowered so that it is reached without gigabytes.
TEST(V5R_MapFile, BuildWhoseBlocksOutgrowTheOffsetsIsRefused) {
    ScratchDir dir;
    const Records records = Numbered(2000);
    const fs::path whole = Build(dir, records, -1, "", "whole.map");
    V5R_MapFile reader;
    ASSERT_TRUE(reader.Attach(whole.string(), 0));
    ASSERT_GT(reader.GetBlockCount(), 3u);
    // Header of version 1, then per block its 10-byte first key and four words.
    const std::uint64_t body = fs::file_size(whole) - 12 - 26 * reader.GetBlockCount();
    // The limit is inclusive: a body of exactly that size passes and one byte less refuses it. The
    // limit of 100 is passed early, while most of the records are still to be written.
    for (const std::uint64_t limit : {body, body - 1, std::uint64_t{100}}) {
        const fs::path target = dir / ("limited" + std::to_string(limit) + ".map");
        V5R_MapFile builder;
        // Set before Create, so it holds for the whole build.
        builder.SetMaxBodySize(limit);
        builder.Create(target.string());
        for (const auto& [key, data] : records) {
            builder.AddRecord(static_cast<int>(key.size()), key.data(),
                              static_cast<int>(data.size()), data.data());
        }
        const bool fits = limit >= body;
        EXPECT_EQ(builder.Finish(-1), fits) << limit;
        EXPECT_EQ(fs::exists(target), fits) << limit;
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(left, ::testing::UnorderedElementsAre("whole.map",
                                                      "limited" + std::to_string(body) + ".map"));
}

// The file of unsorted records is not opened over an existing one. Since the build didn't create
// it, the failure must not delete or change it either.
TEST(V5R_MapFile, ExistingUnsortedFileFailsTheBuildAndIsKept) {
    ScratchDir dir;
    dir.Write("x (unsorted).tmp", "someone else's");
    V5R_MapFile builder;
    builder.Create((dir / "x.map").string());
    EXPECT_FALSE(builder.AddRecord(1, "K", 1, "D"));
    EXPECT_FALSE(builder.Finish(-1));
    EXPECT_EQ(ScratchDir::Read(dir / "x (unsorted).tmp"), "someone else's");
    EXPECT_FALSE(fs::exists(dir / "x.map"));
}

TEST(V5R_MapFile, MissingFileThrowsTheOpenText) {
    V5R_MapFile map;
    // Caught by hand, since the text has to match and not just the type; FAIL is reached only if
    // Attach returns.
    try {
        map.Attach("/nonexistent/index.map", 0);
        FAIL();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.what()),
                  v5r::FileFault::Text("/nonexistent/index.map", v5r::FileFault::Kind::kMissing));
    }
    EXPECT_FALSE(map.IsAttached());
}

// Damaged copies of a sound file.
class Damaged : public ::testing::Test {
protected:
    // The sound file is version 1, so its header words are the version at 0, the block count at 4
    // and the record count at 8, and the index starts at 12. The damage table writes to these
    // places.
    void SetUp() override {
        good_ = ScratchDir::Read(Build(dir_, Numbered(2000)));
        V5R_MapFile map;
        map.Attach((dir_ / "index.map").string(), 0);
        blocks_ = map.GetBlockCount();
    }

    static void Put(std::string& bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
    }
    static std::uint32_t Get(const std::string& bytes, std::size_t at) {
        std::uint32_t v = 0;
        // Without the cast a byte of 0x80 or more could be sign-extended and set all the higher
        // bits of the result.
        for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    }

    // Offset of the body: after the header and every index entry.
    std::size_t BodyStart() const {
        std::size_t at = 12;
        // An entry is a length word, the key and three more words, so 16 bytes plus the key: 26
        // for these 10-byte keys. It reads good_ and not the damaged copy, so the place stays
        // right whatever was changed.
        for (std::uint32_t i = 0; i < blocks_; ++i) at += 16 + Get(good_, at);
        return at;
    }

    fs::path Write(const std::string& bytes) { return dir_.Write("damaged.map", bytes); }

    std::string DamagedText() const {
        return v5r::FileFault::Text((dir_ / "damaged.map").string(),
                                    v5r::FileFault::Kind::kDamaged);
    }

    // Attaches and then reads every record; answers whether the file was refused cleanly.
    bool Refused(const std::string& bytes) {
        V5R_MapFile map;
        try {
            map.Attach(Write(bytes).string(), 0);
        } catch (const V5R_EXCEPTION& e) {
            // The file opened, so the text says it is damaged, naming it.
            EXPECT_EQ(std::string(e.what()), DamagedText());
            return true;
        }
        // Damage inside a block can pass Attach, since it shows only once the block is read;
        // asking for every key reaches every block.
        try {
            for (int n = 1; map.IsValidRecord(n); ++n) map.GetKey(n);
        } catch (const V5R_EXCEPTION& e) {
            EXPECT_EQ(std::string(e.what()), DamagedText());
            return true;
        }
        return false;
    }

    ScratchDir dir_;
    std::string good_;
    std::uint32_t blocks_ = 0;
};

// The control for the cases below: if Refused also answered true for an undamaged file, their
// results would mean nothing.
TEST_F(Damaged, SoundFileIsRead) { EXPECT_FALSE(Refused(good_)); }

TEST_F(Damaged, FilesWithBrokenLengthsAreRefused) {
    // Some places worked out: 40 bytes end just inside the second index entry, as 12 + 26 is 38.
    // The first block's record number is at 12 + 8 + 10 = 30, behind the length word, the key and
    // the reserved word. Setting the version to 2 makes the first key's length be read as a text
    // length, which shifts the index. BodyStart() + 10 skips the raw length and the zlib header
    // and hits the deflated data.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated last block", [](std::string& b) { b.resize(b.size() - 10); }},
        {"truncated in the index", [](std::string& b) { b.resize(40); }},
        {"header only", [](std::string& b) { b.resize(8); }},
        {"empty file", [](std::string& b) { b.clear(); }},
        {"zero blocks", [](std::string& b) { Put(b, 4, 0); }},
        {"huge block count", [](std::string& b) { Put(b, 4, 0xFFFFFFF0); }},
        {"unknown version", [](std::string& b) { Put(b, 0, 9); }},
        {"huge text length", [](std::string& b) { Put(b, 0, 2); }},
        {"huge first key length", [](std::string& b) { Put(b, 12, 0x7FFFFFFF); }},
        {"record count beyond the blocks", [](std::string& b) { Put(b, 8, 0x00FFFFFF); }},
        {"first block not at record 1", [](std::string& b) { Put(b, 12 + 8 + Get(b, 12), 5); }},
        {"huge raw length", [this](std::string& b) { Put(b, BodyStart(), 0x7FFFFFFF); }},
        {"raw length one short",
         [this](std::string& b) { Put(b, BodyStart(), Get(b, BodyStart()) - 1); }},
        {"zlib stream damaged", [this](std::string& b) { b[BodyStart() + 10] ^= 0x55; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so damage doesn't add up.
        std::string bytes = good_;
        c.damage(bytes);
        EXPECT_TRUE(Refused(bytes)) << c.what;
    }
}

TEST_F(Damaged, RecordLengthsInsideABlockAreChecked) {
    // A version 0 file stores its records raw, so a record's key length can be set directly.
    Records records = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
    std::string bytes = ScratchDir::Read(MakeWithTool(dir_, records, 0));
    // Each record takes 10 bytes: two length words, a 1-byte key and 1 byte of data. The three end
    // the file, so record 2 starts 10 bytes into them.
    std::size_t body = bytes.size() - 3 * 10;
    Put(bytes, body + 10, 0x7FFF0000);  // key length of record 2
    V5R_MapFile map;
    map.Attach(Write(bytes).string(), 0);
    int record = 0;
    // The same damage shows in two ways: Find answers false, while GetKey throws, even for record
    // 1, whose own bytes are sound, because it shares the block with record 2.
    EXPECT_FALSE(map.Find(1, "B", record));
    EXPECT_THROW(map.GetKey(1), V5R_EXCEPTION);
}

TEST(V5R_Index, ReadsLengthAndOffsetPairs) {
    ScratchDir dir;
    // The length is given because the string starts with a zero byte and would otherwise be empty.
    // The two big-endian words are 0x2A, which is 42, and 0x00010000, which is 65536.
    std::string pair("\x00\x00\x00\x2A\x00\x01\x00\x00", 8);
    V5R_MapFile builder;
    fs::path file = Build(dir, {{"SMITH", pair}, {"SHORT", "1234"}});
    V5R_Index index;
    // No listings.dat was written, and Open must succeed all the same, keeping the path for
    // GetDataPath.
    ASSERT_TRUE(index.Open(file.string(), (dir / "listings.dat").string(), 1));
    EXPECT_EQ(index.GetDataPath(), (dir / "listings.dat").string());
    int record = 0;
    ASSERT_TRUE(index.Find(5, "smith", record));
    EXPECT_EQ(index.GetDataLen(record), 42);
    EXPECT_EQ(index.GetDataOffset(record), 65536);
    ASSERT_TRUE(index.Find(5, "SHORT", record));
    // The data of SHORT is 4 bytes, too few for a length and an offset, so the getter throws
    // instead of reading past it.
    EXPECT_THROW(index.GetDataOffset(record), V5R_EXCEPTION);
    try {
        // The index holds two records, so 3 is the first number outside it.
        index.GetDataLen(3);
        FAIL();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "V5R_Index::GetDataLen()");
    }
}

}  // namespace
