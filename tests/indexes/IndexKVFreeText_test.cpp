// The keyword and phone indexes of the sample white pages (tools/make_sample_catalogue.py),
// read through the book reader and checked against a scan of every listing.
#include "indexes/IndexKVFreeText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/Book.h"
#include "book/sections/Section.h"
#include "support/core/V5R_Exception.h"
#include "tests/indexes/FreeTextTesting.h"
#include "tests/indexes/ListingsReference.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using varolis::testing::ListingsReference;
using varolis::testing::RecordsOf;
using varolis::testing::Sorted;

// The book reader and the reference scan both start from this folder, so a search and its expected
// result come from the same listings.dat.
const fs::path kWhite = fs::path(VAROLIS_SAMPLE_DIR) / "books" / "WHP26";

// Opens the sample book and loads the reference listings for each test. GoogleTest builds a new
// fixture per test, so the last query and result kept by an index never carry over from one test
// to the next.
class FreeTextIndexSample : public ::testing::Test {
protected:
    FreeTextIndexSample()
        : book_("Harbour City White Pages", kWhite.string(), false),
          reference_(kWhite / "white" / "listings.dat") {}

    // These are fatal checks, so a failure here skips the test body. The accessors below
    // dereference what they find without looking, and rely on this having passed.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kWhite / "white" / "keywords.map")) << "the build makes the sample";
        ASSERT_EQ(book_.GetSectionCount(), 7u);
        ASSERT_NE(Kv::IndexKVFreeText::OfSection(Residence()), nullptr);
        // The pointer form of the cast yields null for an index of another type, which can be
        // reported here; the reference form in Phones() would throw instead.
        ASSERT_NE(dynamic_cast<Kv::IndexKVFreeText*>(Residence().FindIndexByRole(9)), nullptr);
    }

    // The white pages' third section, after the two of the map-file indexes.
    Kv::Section& Residence() { return dynamic_cast<Kv::Section&>(*book_.GetSection(2)); }
    Kv::IndexKVFreeText& Keywords() { return *Kv::IndexKVFreeText::OfSection(Residence()); }
    Kv::IndexKVFreeText& Phones() {
        return dynamic_cast<Kv::IndexKVFreeText&>(*Residence().FindIndexByRole(9));
    }
    const varolis::testing::ReferenceListing& Listing(std::size_t i) {
        return reference_.Listings().at(i);
    }
    // Returns the first listing in file order that satisfies the predicate. ASSERT cannot be used
    // in a function that returns a value, so when nothing matches the test is marked failed and
    // goes on with the first listing, which needs a non-empty list. The reference is valid as long
    // as the fixture.
    template <typename Predicate>
    const varolis::testing::ReferenceListing& FirstListing(Predicate predicate) {
        const auto& all = reference_.Listings();
        const auto found = std::find_if(all.begin(), all.end(), predicate);
        EXPECT_NE(found, all.end());
        return found == all.end() ? all.front() : *found;
    }

    // The white pages hold thousands of listings: the searches compare whole with the scan.
    varolis::testing::ScopedHitLimit hitLimit_{1000000};
    // Declared after hitLimit_, so the raised limit is in force before the book opens and until
    // after it is destroyed.
    Kv::Book book_;
    ListingsReference reference_;
};

TEST_F(FreeTextIndexSample, TheBookReaderMakesTheKeywordAndPhoneIndexesOfTheSection) {
    for (Kv::IndexKVFreeText* index : {&Keywords(), &Phones()}) {
        EXPECT_EQ(index->GetKind(), 7);
        EXPECT_EQ(index->GetSectionType(), 5);
        std::vector<std::string> problems;
        EXPECT_TRUE(index->Validate(problems));
        EXPECT_THAT(problems, ::testing::IsEmpty());
        EXPECT_TRUE(index->IsReady());
    }
    std::ostringstream descriptor;
    Keywords().WriteDescriptor(descriptor);
    // Name, role and kind, joined by bars. The full record adds the map file, the language and the
    // data file, with backslashes in the paths and a closing bar.
    EXPECT_EQ(descriptor.str(), "Keywords|8|7");
    EXPECT_EQ(Keywords().RecordText(), "Keywords|8|7|white\\keywords.map|enu|white\\listings.dat|");
}

// Queries naming what a directory user looks for, each taken from a listing of the sample,
// give the listings a scan of every record finds, all words used and nothing cut.
TEST_F(FreeTextIndexSample, KeywordSearchesFindWhatAScanOfEveryListingFinds) {
    // A business listing (name, heading and community differ) and a residence.
    const auto& first = FirstListing([](const auto& l) { return l.fields[0] != l.fields[1]; });
    // A residence repeats its name in the second field, so equal fields pick one out. Its surname
    // is the text before the first space, or the whole name if there is none.
    const auto& second = FirstListing([](const auto& l) { return l.fields[0] == l.fields[1]; });
    // Some queries are cut from the two listings, the others are fixed words that the sample must
    // contain. In "M\xfcller" the hex escape ends at the l, which is no hex digit, so it is the
    // single byte FC.
    const struct {
        const char* what;
        std::string query;
    } cases[] = {
        {"name", first.fields[0]},
        {"surname", second.fields[0].substr(0, second.fields[0].find(' '))},
        {"heading", first.fields[1]},
        {"community", first.fields[7]},
        {"code", first.fields[17]},
        {"street", first.fields[16]},
        {"phone number as printed", first.fields[15]},
        {"lower case", "beacon"},
        {"prefix of the last word", "plumb"},
        {"words across fields", first.fields[1] + " " + first.fields[16]},
        {"plural", "bakers"},
        {"accented name", "M\xfcller"},
        {"accents dropped", "renee"},
    };
    for (const auto& c : cases) {
        // FindMatches rewrites the string it is given, so it gets a copy and the reference scan
        // below still sees the query as written in the table.
        std::string query = c.query;
        // Both flags start at the opposite of the expected value, so a search that leaves them
        // unset fails the checks.
        bool exact = false;
        bool truncated = true;
        const auto hits = Keywords().FindMatches(query, &exact, &truncated);
        const std::vector<std::string> expected = reference_.FreeText(c.query);
        // Without this, a query that matches nothing on either side would pass as agreement.
        ASSERT_THAT(expected, ::testing::Not(::testing::IsEmpty())) << c.what;
        EXPECT_EQ(Sorted(RecordsOf(Keywords(), hits)), Sorted(expected)) << c.what;
        EXPECT_TRUE(exact) << c.what;
        EXPECT_FALSE(truncated) << c.what;
    }
}

TEST_F(FreeTextIndexSample, TheQueryIsUpperCasedInPlaceAndKeptAsTheReaderSearchedIt) {
    std::string query = "m\xfcller";
    Keywords().FindMatches(query, nullptr, nullptr);
    // The accented byte becomes a plain U and the other letters their capitals: six characters in,
    // six out.
    EXPECT_EQ(query, "MULLER");

    // Exactly two words, so that the name has one gap to widen and the expected query below is
    // simply the two joined.
    const auto& listing = FirstListing(
        [](const auto& l) { return ListingsReference::Words(l.fields[0]).size() == 2; });
    std::string name = listing.fields[0];  // "Surname Given"
    // Only A to Z move, by 32 (A is 65, a is 97); accented bytes stay as they are.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    // Adds a leading space and widens the gap to three, as in " surname   given". The query the
    // index keeps must have neither.
    query = " " + name.replace(name.find(' '), 1, "   ");
    bool exact = false;
    const auto hits = Keywords().FindMatches(query, &exact, nullptr);
    EXPECT_TRUE(exact);
    // Other listings may hold the same two words, so the listing has to be among the hits, not the
    // only one.
    EXPECT_THAT(RecordsOf(Keywords(), hits), ::testing::Contains(listing.record));
    const auto words = ListingsReference::Words(listing.fields[0]);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(Keywords().GetLastQuery(), words[0] + " " + words[1]);
}

TEST_F(FreeTextIndexSample, BarsSeparateTermsAndEmptyTermsShowAsStars) {
    std::string query = "smith||john";
    Keywords().FindMatches(query, nullptr, nullptr);
    // The two bars enclose an empty term, which is kept as a star in its own place instead of
    // being dropped.
    EXPECT_EQ(Keywords().GetLastQuery(), "SMITH * JOHN");

    // Phone terms are the area code, exchange and line; an empty one takes any.
    const auto& listing = Listing(3);
    // Printed as "555 123 4567": the exchange starts at offset 4 and the line at offset 8.
    const std::string digits = listing.fields[15];
    const std::string exchange = digits.substr(4, 3);
    const std::string line = digits.substr(8, 4);
    // The leading bar makes the first term empty, as in "|123|4567". The reference is told the
    // same with an empty first part.
    query = "|" + exchange + "|" + line;
    const auto hits = Phones().FindMatches(query, nullptr, nullptr);
    EXPECT_EQ(Phones().GetLastQuery(), "* " + exchange + " " + line);
    EXPECT_EQ(Sorted(RecordsOf(Phones(), hits)), Sorted(reference_.Phone({"", exchange, line})));
    // A record of the phone index is the three parts of the number followed by the whole listing
    // record, all joined by bars.
    EXPECT_THAT(RecordsOf(Phones(), hits),
                ::testing::Contains(digits.substr(0, 3) + "|" + exchange + "|" + line + "|" +
                                    listing.record));
}

TEST_F(FreeTextIndexSample, PhoneSearchesMatchTheBeginningsOfTheNumbersParts) {
    const std::string digits = Listing(5).fields[15];  // "555 123 4567"
    // For 555 123 4567 these are 555; 555 12; 555 123 4567; and 555 123 4. Only the last part
    // given is ever cut short, the ones before it are whole.
    const std::vector<std::vector<std::string>> cases = {
        {digits.substr(0, 3)},
        {digits.substr(0, 3), digits.substr(4, 2)},
        {digits.substr(0, 3), digits.substr(4, 3), digits.substr(8, 4)},
        {digits.substr(0, 3), digits.substr(4, 3), digits.substr(8, 1)},
    };
    for (const auto& parts : cases) {
        std::string query;
        for (const auto& part : parts) query += (query.empty() ? "" : " ") + part;
        bool exact = false;
        bool truncated = true;
        const auto hits = Phones().FindMatches(query, &exact, &truncated);
        EXPECT_EQ(Sorted(RecordsOf(Phones(), hits)), Sorted(reference_.Phone(parts))) << query;
        EXPECT_TRUE(exact) << query;
        EXPECT_FALSE(truncated) << query;
    }
}

// The sample section is of type 5, which shows the listing's second text after its first.
TEST_F(FreeTextIndexSample, HitsShowTheirListingAndLeadToItsPlaceOnThePage) {
    const auto& listing = Listing(17);
    std::string query = listing.fields[17];  // the listing's own code
    auto hits = Keywords().FindMatches(query, nullptr, nullptr);
    // The code belongs to one listing only, so the hit and its place can be checked exactly.
    ASSERT_EQ(hits.size(), 1u);
    // A hit is a position in the index's last result, counted from 0, and not a listing number:
    // this one is listing 17.
    EXPECT_EQ(hits[0], Kv::IndexHit(0));
    EXPECT_EQ(Keywords().GetRecordText(hits[0]), listing.record);
    EXPECT_EQ(Keywords().GetHitText(hits[0]), listing.fields[0] + "|" + listing.fields[1]);
    EXPECT_THAT(Keywords().GetRecordFields(hits[0]),
                ::testing::ElementsAre(listing.fields[0], listing.fields[1]));

    // The box of the code, inside the listing's box.
    const Kv::PageLocation target = Keywords().GetHitTarget(hits[0]);
    // Field 2 of the record has the same page numbering as the location, with no offset between
    // them.
    EXPECT_EQ(target.GetPageIndex(), std::stoi(listing.fields[2]));
    ASSERT_EQ(target.GetRectangles().size(), 1u);
    const v5r::Rect box = target.GetRectangles()[0];
    // The target point is the centre of the word's box. Fields 3 and 5 bound the listing at left
    // and right, and field 4 is its top, where the box of the code starts too.
    EXPECT_EQ(target.GetX(), box.x + box.width / 2);
    EXPECT_EQ(target.GetY(), box.y + box.height / 2);
    EXPECT_GE(box.x, std::stod(listing.fields[3]));
    EXPECT_LE(box.x + box.width, std::stod(listing.fields[5]));
    EXPECT_EQ(box.y, std::stod(listing.fields[4]));

    // Two words, two boxes.
    query = listing.fields[16];
    hits = Keywords().FindMatches(query, nullptr, nullptr);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(Keywords().GetHitTarget(hits[0]).GetRectangles().size(), 3u);

    // The phone index shows area code, exchange, line, then the record's first two fields.
    query = listing.fields[15];
    // The number as printed, with its spaces, splits into the three parts of a phone query.
    hits = Phones().FindMatches(query, nullptr, nullptr);
    ASSERT_EQ(hits.size(), 1u);
    const std::string digits = listing.fields[15];
    EXPECT_EQ(Phones().GetHitText(hits[0]), digits.substr(0, 3) + "|" + digits.substr(4, 3) + "|" +
                                                digits.substr(8) + "|" + listing.fields[0] + "|" +
                                                listing.fields[1]);
    EXPECT_EQ(Phones().GetHitTarget(hits[0]).GetPageIndex(), std::stoi(listing.fields[2]));
}

TEST_F(FreeTextIndexSample, EntriesOutsideTheLastResultAreRefused) {
    std::string query = Listing(17).fields[17];
    const auto hits = Keywords().FindMatches(query, nullptr, nullptr);
    ASSERT_EQ(hits.size(), 1u);
    // With one hit only entry 0 is valid: 1 is just past the end, 2 is further out and -1 lies
    // before the start. Each reader must throw, not return an empty result.
    for (std::int32_t entry : {1, 2, -1}) {
        const Kv::IndexHit hit(entry);
        EXPECT_THROW(Keywords().GetRecordText(hit), std::out_of_range) << entry;
        EXPECT_THROW(Keywords().GetHitText(hit), std::out_of_range) << entry;
        EXPECT_THROW(Keywords().GetHitTarget(hit), std::out_of_range) << entry;
    }
    EXPECT_EQ(Keywords().FirstEntry(), Kv::IndexHit(0));
    EXPECT_EQ(Keywords().NextEntry(), Kv::IndexHit(0));
}

TEST_F(FreeTextIndexSample, AfterUnloadASearchOpensTheIndexAgain) {
    std::string query = "northbank";
    // The search is an argument, so it finishes before RecordsOf reads from the result. Record
    // texts are kept, since hits mean something only against the index's last result.
    const auto before = RecordsOf(Keywords(), Keywords().FindMatches(query, nullptr, nullptr));
    ASSERT_FALSE(before.empty());
    Keywords().Unload();
    // The first search left the query upper-cased, so it is set afresh to repeat the same call.
    // The results are compared unsorted: the order must come back the same as well.
    query = "northbank";
    EXPECT_EQ(RecordsOf(Keywords(), Keywords().FindMatches(query, nullptr, nullptr)), before);
}

TEST_F(FreeTextIndexSample, ReadingAheadBracketsAWalkOverManyHits) {
    std::string query = "harbour";
    const auto hits = Keywords().FindMatches(query, nullptr, nullptr);
    ASSERT_GT(hits.size(), 10u);
    // The range runs past the last hit on purpose: with 20 hits it would end at 25, while the last
    // is 19. Reading ahead must put up with that.
    Keywords().PrefetchHits(hits, 0, static_cast<std::int32_t>(hits.size()) + 5);
    Keywords().BeginAccess();
    // The query is upper case by now, and the reference finds the same listings for it. A mismatch
    // is not fatal here, so EndAccess is still reached.
    EXPECT_EQ(Sorted(RecordsOf(Keywords(), hits)), Sorted(reference_.FreeText(query)));
    Keywords().EndAccess();
}

// A section finds its keyword index by role 8, and only the first index of that role counts.
TEST(SectionKeywordIndex, IsTheFirstRole8IndexWhenItIsAFreeTextIndex) {
    // In each line the name is followed by the role and the kind. The second case passes over an
    // index of another role. In the third, a role 8 index of kind 3 comes first and hides the free
    // text index behind it. The last has role 9 only.
    const struct {
        std::vector<std::string> indexes;
        const char* found;  // null: none
    } cases[] = {
        {{"Index4.0|Keywords|8|7|k.map|enu|k.dat|"}, "Keywords"},
        {{"Index4.0|Names|1|3|n.map|enu", "Index4.0|Keywords|8|7|k.map|enu|k.dat|"}, "Keywords"},
        {{"Index4.0|Words|8|3|w.map|enu", "Index4.0|Keywords|8|7|k.map|enu|k.dat|"}, nullptr},
        {{"Index4.0|Phones|9|7|p.map|enu|k.dat|"}, nullptr},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so no book file is left over from the one before.
        varolis::testing::ScratchDir dir;
        const fs::path folder = dir / "B105";
        fs::create_directories(folder);
        // The section gets a real PDF, but the map and data files named in the index lines are not
        // created: finding the index must work from the book file alone.
        fs::copy_file(kWhite / "white" / "white.pdf", folder / "s.pdf");
        std::string text = "** Title **\r\nTest\r\n** Section4.0 **\r\nListings|5|s.pdf\r\n";
        for (const std::string& line : c.indexes) text += line + "\r\n";
        dir.Write("B105/B105.kvb", text);
        Kv::Book book("Test", folder.string(), false);
        ASSERT_EQ(book.GetSectionCount(), 1u) << c.indexes.front();
        auto* found =
            Kv::IndexKVFreeText::OfSection(dynamic_cast<Kv::Section&>(*book.GetSection(0)));
        if (!c.found) {
            EXPECT_EQ(found, nullptr) << c.indexes.front();
            continue;
        }
        ASSERT_NE(found, nullptr) << c.indexes.front();
        EXPECT_EQ(found->GetName(), c.found);
    }
}

}  // namespace
