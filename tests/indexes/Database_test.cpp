// The power-search database: schema files and "** SectionDB **" records make its tables,
// fields and indexes; the table reads records by byte range.
#include "indexes/Database.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "indexes/IndexKVMapIndex.h"
#include "indexes/IndexPowerSearch.h"
#include "support/core/FileFault.h"
#include "tests/indexes/PowerSearchFixture.h"
#include "tests/testing/ScratchDir.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ScratchDir;
using varolis::testing::ThrownText;

// Writes the schema and returns a database that has not read it yet. The folder must outlive the
// first table access, because that is when the file is opened.
std::unique_ptr<Kv::Database> SchemaDatabase(const ScratchDir& dir, const std::string& schema) {
    dir.Write("db.txt", schema);
    return std::make_unique<Kv::Database>("Reverse", dir.path().string(), "db.txt");
}

TEST(Database, SchemaFileMakesOneTableWithItsFieldsAndIndexes) {
    const ScratchDir dir;
    auto database = SchemaDatabase(dir,
                                   "Table|Listings|list.txt\r\n"
                                   "Field|NAME|1|name.idx|\r\n"
                                   "Field|STREET|2|street.idx|street2.idx\r\n"
                                   "Field|PHONE|3||\r\n"
                                   "Table|Second|second.txt\r\n"
                                   "Field|EXTRA|4|extra.idx|\r\n");
    // Construction reads nothing; the GetTableCount call below triggers the load.
    EXPECT_FALSE(database->IsLoaded());
    ASSERT_EQ(database->GetTableCount(), 1u) << "a schema describes one table";
    Kv::DBTable& table = *database->GetTable(0);
    EXPECT_EQ(table.GetName(), "Listings");
    // Two forms of the name are kept: the path joined with the book folder for opening the file,
    // and the text of the schema as it was written.
    EXPECT_EQ(table.GetFileName(), (dir / "list.txt").string());
    EXPECT_EQ(table.GetFileNameAsWritten(), "list.txt");
    ASSERT_EQ(table.GetFields().size(), 4u)
        << "field lines after a second table line are the first's";
    EXPECT_EQ(table.GetFields()[3].name, "EXTRA");
    EXPECT_EQ(table.GetFields()[1].name, "STREET");
    EXPECT_EQ(table.GetFields()[1].number, 2);
    // The fourth column of a field line names the first index and the fifth the second. An empty
    // column makes no index, as PHONE shows below.
    ASSERT_TRUE(table.GetFields()[1].second);
    EXPECT_EQ(table.GetFields()[1].second->GetMapFilePath(), (dir / "street2.idx").string());
    EXPECT_FALSE(table.GetFields()[2].first);
    // The argument is the number written in the schema and the result a position in the field
    // list: PHONE has number 3 and stands at position 2. An unknown number gives -1.
    EXPECT_EQ(table.FindFieldPosition(3), 2);
    EXPECT_EQ(table.FindFieldPosition(9), -1);

    // A field index takes the name of its field and reads its records from the table's flat file.
    const Kv::IndexKVMapIndex& name = *table.GetFields()[0].first;
    EXPECT_EQ(name.GetName(), "NAME");
    EXPECT_EQ(name.GetRoleId(), 6);
    EXPECT_EQ(name.GetSectionType(), 10);
    EXPECT_EQ(name.GetTitle(), "enu");
    EXPECT_EQ(name.GetWrittenFileName(), "name.idx");
    EXPECT_EQ(name.GetRecordFilePath(), table.GetFileName());

    // The schema has no line for this index; the table brings it along under role 7. Field indexes
    // have role 6 but hang on their fields, so FindIndex(6) finds nothing.
    Kv::Index* power = table.FindIndex(7);
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->GetName(), "Power Search");
    EXPECT_EQ(power->GetKind(), Kv::Index::kPowerSearch);
    EXPECT_EQ(power->GetSectionType(), 10);
    EXPECT_EQ(table.FindIndex(6), nullptr);

    EXPECT_EQ(database->FirstFieldIndex(), table.GetFields()[0].first.get());
    EXPECT_FALSE(database->IsAtEnd());
}

// In order: a table line without a file name is passed over and the next one counts; a field line
// before the table is dropped; a line starting with an asterisk ends the schema, so B is not read;
// bare line feeds and a missing last line end are accepted.
TEST(Database, SchemaEdgeCases) {
    struct Case {
        const char* schema;
        std::size_t tables;
        std::size_t fields;
        bool fieldIndex;
    };
    const Case cases[] = {
        {"Table|T|\r\nTable|T|t.txt\r\nField|A|1|a.idx|\r\n", 1, 1, true},
        {"Field|A|1|a.idx|\r\nTable|T|t.txt\r\nField|B|x||\r\n", 1, 1, false},
        {"Table|T|t.txt\r\nField|A|1||\r\n* end\r\nField|B|2|b.idx|\r\n", 1, 1, false},
        {"Table|T|t.txt\nField|A|1|a.idx|", 1, 1, true},
    };
    for (const Case& c : cases) {
        const ScratchDir dir;
        auto database = SchemaDatabase(dir, c.schema);
        ASSERT_EQ(database->GetTableCount(), c.tables) << c.schema;
        EXPECT_TRUE(database->IsLoaded());
        EXPECT_EQ(database->GetTable(0)->GetFields().size(), c.fields) << c.schema;
        EXPECT_EQ(database->FirstFieldIndex() != nullptr, c.fieldIndex) << c.schema;
        // With no field index the walk is at its end from the start, and FirstFieldIndex returns
        // null.
        EXPECT_EQ(database->IsAtEnd(), !c.fieldIndex) << c.schema;
    }
}

// A schema that names no table, emptied or ending before its first table, is damaged: no
// database is without a table.
TEST(Database, ASchemaNamingNoTableIsDamaged) {
    // The second schema has a good table line, but the asterisk before it ends the reading first.
    for (const char* schema : {"", "*\r\nTable|T|t.txt\r\nField|A|1|a.idx|\r\n", "\r\n\r\n"}) {
        const ScratchDir dir;
        auto database = SchemaDatabase(dir, schema);
        EXPECT_EQ(ThrownText([&] { database->GetTableCount(); }),
                  v5r::FileFault::Text((dir / "db.txt").string(), v5r::FileFault::Kind::kDamaged))
            << schema;
        // A failed load must not count as loaded, or later calls would work with a database that
        // has no table.
        EXPECT_FALSE(database->IsLoaded());
    }
}

// Garbage written over a schema would drop the field lines it lay on, and each search would
// find nothing: a schema with a line of garbled bytes is damaged, wherever the line is.
TEST(Database, ASchemaWithGarbageOverItsLinesIsDamaged) {
    const std::string schema =
        "Table|Reverse|power\\reverse.txt\r\n"
        "Field|LAST|0|power\\reverse0.idx|\r\n"
        "Field|FIRST|1|power\\reverse1.idx|\r\n"
        "Field|CITY|9|power\\reverse9.idx|power\\reverse9l.idx\r\n"
        "*\r\n";
    // The schema is 158 bytes long, so bytes 39 to 117 are overwritten. The table line ends at
    // byte 32 and stays whole, which means the damage has to be noticed in the field lines.
    std::string overMiddle = schema;
    for (std::size_t i = overMiddle.size() / 4; i < overMiddle.size() * 3 / 4; ++i)
        overMiddle[i] = static_cast<char>((i * 37 + 11) % 256 ^ 0xA5);
    // The values run through 0 to 250, so the noise also holds line feeds and column bars and
    // falls into lines of its own.
    std::string noise(4096, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 131 + 7) % 251);
    // The line has the right shape, with bars and a number in place; only the two control bytes of
    // the field name give it away.
    const std::string oneLine =
        "Table|Reverse|list.txt\r\nField|LAST|0|last.idx|\r\nField|\x01\x02|1||\r\n";
    // The third text keeps its table and field lines whole and has noise from the asterisk on, so
    // good lines before the garbage do not excuse it.
    for (const std::string& damaged :
         {overMiddle, noise, schema.substr(0, schema.find('*')) + noise, oneLine}) {
        const ScratchDir dir;
        auto database = SchemaDatabase(dir, damaged);
        EXPECT_EQ(ThrownText([&] { database->GetTableCount(); }),
                  v5r::FileFault::Text((dir / "db.txt").string(), v5r::FileFault::Kind::kDamaged));
        EXPECT_FALSE(database->IsLoaded());
    }
    // The same schema undamaged loads its three fields, which shows that the refusals above come
    // from the garbage.
    const ScratchDir dir;
    EXPECT_EQ(SchemaDatabase(dir, schema)->GetTable(0)->GetFields().size(), 3u)
        << "the schema whole";
}

TEST(Database, MissingSchemaIsToldAndTriedAgain) {
    const ScratchDir dir;
    Kv::Database database("Reverse", dir.path().string(), "db.txt");
    EXPECT_EQ(ThrownText([&] { database.GetTable(0); }),
              v5r::FileFault::Text((dir / "db.txt").string(), v5r::FileFault::Kind::kMissing));
    EXPECT_FALSE(database.IsLoaded());
    std::vector<std::string> messages;
    // Validate reports a missing schema through its result and a message, where GetTable throws.
    EXPECT_FALSE(database.Validate(messages));
    EXPECT_EQ(messages, std::vector<std::string>{"[53] Reverse schema file missing: " +
                                                 (dir / "db.txt").string() + "."});
    // The same object is used again: the failed load left nothing behind, so the file is found
    // once it exists.
    dir.Write("db.txt", "Table|T|t.txt\r\n");
    EXPECT_EQ(database.GetTableCount(), 1u);
    // The vector still holds the earlier message here, so the result has to come from this check
    // and not from whether messages is empty.
    EXPECT_TRUE(database.Validate(messages));
    std::vector<std::string> tableMessages;
    // The database checks its schema file and the table its flat file. t.txt was never written, so
    // the database passes and its table does not.
    EXPECT_FALSE(database.GetTable(0)->Validate(tableMessages));
    EXPECT_EQ(tableMessages, std::vector<std::string>{
                                 "[54] T flat file missing: " + (dir / "t.txt").string() + "."});
}

// The separator follows the form of the folder: a backslash for a drive path, a slash for a URL,
// an absolute path or a bare name. The folders need not exist, as nothing is loaded.
TEST(Database, PathsJoinTheFolderWithItsOwnSeparator) {
    const struct {
        const char* folder;
        const char* separator;
        const char* path;
    } cases[] = {
        {"C:\\books\\b1", "\\", "C:\\books\\b1\\db.txt"},
        {"http://127.0.0.1/books/b1", "/", "http://127.0.0.1/books/b1/db.txt"},
        {"/books/b1", "/", "/books/b1/db.txt"},
        {"b1", "/", "b1/db.txt"},
    };
    for (const auto& c : cases) {
        const Kv::Database database("Reverse", c.folder, "db.txt");
        EXPECT_EQ(database.GetSeparator(), c.separator);
        EXPECT_EQ(database.GetSchemaPath(), c.path);
    }
    // The name climbs two levels above the book folder, and the result is an empty path instead of
    // a joined one.
    const Kv::Database outside("Reverse", "/books/b1", "..\\..\\etc\\passwd");
    EXPECT_EQ(outside.GetSchemaPath(), "") << "a name from data stays inside the book folder";
}

TEST(Database, SectionRecordMakesItsTableFromFieldLines) {
    const ScratchDir dir;
    // The first line gives the database name and the flat file. Lines of another kind between the
    // field lines are skipped, and a line opening with two asterisks ends the record.
    std::istringstream in(
        "Residents|0|power\\list.txt\r\n"
        "Field|NAME|1|power\\name.idx|\r\n"
        "Other|ignored\r\n"
        "Field|PHONE|3||power\\phone.idx\r\n"
        "** Title **\r\n");
    auto database = Kv::Database::ReadSection(in, dir.path().string());
    ASSERT_TRUE(database);
    EXPECT_EQ(database->GetName(), "Residents");
    EXPECT_TRUE(database->IsLoaded());
    ASSERT_EQ(database->GetTableCount(), 1u);
    Kv::DBTable& table = *database->GetTable(0);
    EXPECT_EQ(table.GetName(), "Power Search");
    // The backslash of the record becomes the folder's own separator.
    EXPECT_EQ(table.GetFileName(), (dir / "power/list.txt").string());
    ASSERT_EQ(table.GetFields().size(), 2u);
    EXPECT_TRUE(table.GetFields()[0].first);
    // PHONE leaves its first index column empty and fills the second, so the two indexes are made
    // independently.
    EXPECT_FALSE(table.GetFields()[1].first);
    EXPECT_TRUE(table.GetFields()[1].second);
    EXPECT_NE(table.FindIndex(7), nullptr);
    EXPECT_EQ(database->FirstFieldIndex(), nullptr) << "the field-index list is the schema's";
    // ReadSection must leave the stream in front of the next record's title. The carriage return
    // remains because getline removes the line feed alone.
    std::string next;
    std::getline(in, next);
    EXPECT_EQ(next, "** Title **\r") << "the next record is left to the book reader";
}

TEST(DBTable, ReadsRecordsByByteRange) {
    const ScratchDir dir;
    const std::string longRecord(3000, 'L');
    // The explicit length of 14 is needed because the literal holds a zero byte. Records start at
    // 0, 7 and 14, and the file is 3014 bytes long.
    dir.Write("t.txt", std::string("AB|CD\r\nEF\0GH\r\n", 14) + longRecord);
    Kv::DBTable table("T", (dir / "t.txt").string(), "t.txt");
    EXPECT_EQ(table.ReadRecord(0, 7), "") << "nothing to reopen before the first open";
    table.Open();
    // The text stops at a zero byte, so the seven bytes at 7 give EF, and it is cut at 2047
    // characters. A negative offset or length gives an empty text. At 3012 two bytes are left, and
    // those are returned although 100 were asked for.
    const struct {
        std::int64_t offset;
        std::int32_t length;
        std::string text;
    } cases[] = {
        {0, 7, "AB|CD\r\n"}, {7, 7, "EF"}, {14, 3000, longRecord.substr(0, 2047)},
        {14, -5, ""},        {-1, 4, ""},  {3012, 100, "LL"},
    };
    for (const auto& c : cases) EXPECT_EQ(table.ReadRecord(c.offset, c.length), c.text) << c.offset;
    // A record the file no longer reaches is a file cut since its indexes were made.
    for (const std::int64_t offset : {3014, 100000}) {
        // 3014 is the file's size and so the first offset with no byte behind it; two bytes
        // earlier the read still succeeded.
        EXPECT_EQ(ThrownText([&] { table.ReadRecord(offset, 10); }),
                  v5r::FileFault::Text((dir / "t.txt").string(), v5r::FileFault::Kind::kDamaged))
            << offset;
    }
    table.Close();
    EXPECT_FALSE(table.IsOpen());
    // After Close the table still knows its file. Such a read opens it for the one record and
    // closes it again, so IsOpen stays false.
    EXPECT_EQ(table.ReadRecord(3, 2), "CD") << "a read outside a series reopens for itself";
    EXPECT_FALSE(table.IsOpen());
}

}  // namespace
