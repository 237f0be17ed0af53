// The reverse search pane filling the view's result list from a residence database of
// 1,000,000 listings (VAROLIS_BENCH_LISTINGS overrides the count), in the program's frame at
// 1200 x 900, next to SQLite answering the same query over the same records in the same run.
//
// The sample catalogue is copied and its residence pages' first power-search database is
// replaced by one of the generated listings (bench/GeneratedListings.h) in the sample's
// layout: twelve fields, a search index on the last and first name, the three parts of the
// phone number, the street, city, state and zip, and list indexes on city, state and zip.
// Three queries, each as the pane's boxes give it: a last name (about 50 rows), a city (about
// 25,000) and a state (about 100,000). For each, the median of the runs of:
//   index search     the database's search alone as the pane asks it (is it broad, its hits;
//                    no records read), warm: the second of two
//   first rows       from the Search button's handler to the first paint of the list with
//                    rows in it, under the program's own event loop
//   all rows         to the last row in the list and the list painted
//   sort             a click on a column header: the name (last, first) and the address
//                    (street, house number, unit, direction) columns
//   SQLite           the same query on an indexed table: to the first row, to all rows, and
//                    ordered by the same keys
// Checks that the list holds as many rows as SQLite answers before it reports.
//
//   bench_reverse_search [runs]     (runs itself under xvfb-run when there is no display)
#include <sqlite3.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchListings.h"
#include "bench/GeneratedListings.h"
#include "bench/WindowBench.h"
#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "indexes/DBTable.h"
#include "indexes/Database.h"
#include "indexes/IndexPowerSearch.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/lists/ReverseListCtrl.h"
#include "ui/dialogs/KvSkinDlg.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/reverse/ShadeForReverseSearch.h"
#include "ui/tabs/reverse/TabPageForReverseSearch.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewTabs.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

namespace {

namespace fs = std::filesystem;
using varolis::bench::Exec;
using varolis::bench::FirstPaint;
using varolis::bench::FlatRecords;
using varolis::bench::GeneratedListing;
using varolis::bench::GeneratedListings;
using varolis::bench::Seconds;
using varolis::bench::WindowBench;
using varolis::bench::WriteFieldIndex;
using varolis::bench::WriteFlatFile;
using Clock = WindowBench::Clock;
using Criteria = std::vector<Kv::IndexPowerSearch::Criterion>;
using MFC_Controls::ReverseListCtrl;
using Pane = Tabs::ReverseSearch::ShadeForReverseSearch;

constexpr const char* kNames[] = {"LAST",      "FIRST",  "AREA", "EXCHANGE", "LINE",  "HOUSE",
                                  "DIRECTION", "STREET", "UNIT", "CITY",     "STATE", "ZIP"};
constexpr int kSearched[] = {0, 1, 2, 3, 4, 7, 9, 10, 11};
constexpr int kListed[] = {9, 10, 11};
constexpr const char* kDirections[] = {"N ", "S ", "E ", "W ", "NE", "NW", "SE", "SW"};
constexpr const char* kStates[] = {"WA", "OR", "ID", "MT", "CA", "NV", "UT", "AZ", "CO", "NM"};
constexpr int kPowerSearchId = 7;

using Row = std::vector<std::string>;

// The twelve fields of listing i: a fifth of the listings have a street direction, a seventh a
// unit; the phone number's area code follows the community, its exchange the street.
Row Fields(const GeneratedListings& g, std::size_t i) {
    const GeneratedListing& l = g.listings[i];
    char zip[8];
    std::snprintf(zip, sizeof zip, "%05u", 98000 + l.community * 7);
    return {g.Surname(l),
            g.First(l),
            std::to_string(200 + l.community * 17),
            std::to_string(200 + l.street),
            std::to_string(l.line),
            std::to_string(l.house),
            i % 5 == 0 ? kDirections[i % 8] : "",
            g.Street(l),
            i % 7 == 0 ? std::to_string(1 + i % 29) : "",
            g.Community(l),
            kStates[l.community % 10],
            zip};
}

// The residence database of the listings over the sample's: flat file, indexes and schema.
void WriteResidence(const GeneratedListings& g, const fs::path& power) {
    const std::size_t count = g.listings.size();
    const FlatRecords records = WriteFlatFile(power / "residence.txt", count, [&](std::size_t i) {
        std::string line;
        for (const std::string& field : Fields(g, i)) line += field + "|";
        return line;
    });
    std::string schema = "Table|Residence|power\\residence.txt\r\n";
    for (int number = 0; number < 12; ++number) {
        std::string search, list;
        if (std::find(std::begin(kSearched), std::end(kSearched), number) != std::end(kSearched)) {
            search = "residence" + std::to_string(number) + ".idx";
            WriteFieldIndex(power / search, records, [&](std::size_t i) {
                return Fields(g, i)[static_cast<std::size_t>(number)];
            });
            search = "power\\" + search;
        }
        if (std::find(std::begin(kListed), std::end(kListed), number) != std::end(kListed)) {
            list = "residence" + std::to_string(number) + "l.idx";
            std::set<std::string> values;
            for (std::size_t i = 0; i < count; ++i)
                values.insert(Fields(g, i)[static_cast<std::size_t>(number)]);
            V5R_MapFile builder;
            builder.Create((power / list).string());
            for (const std::string& value : values)
                builder.AddRecord(static_cast<int>(value.size()), value.data(), 0, "");
            if (!builder.Finish(0)) std::abort();
            list = "power\\" + list;
        }
        schema += "Field|" + std::string(kNames[number]) + "|" + std::to_string(number) + "|" +
                  search + "|" + list + "\r\n";
    }
    std::ofstream(power / "residence.sch", std::ios::binary) << schema << "*\r\n";
}

void WriteSqlite(const GeneratedListings& g, const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    Exec(
        db,
        "CREATE TABLE residence(last, first, area, exchange, line, house, direction, street, unit, "
        "city, state, zip);");
    Exec(db, "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO residence VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                       nullptr);
    for (std::size_t i = 0; i < g.listings.size(); ++i) {
        const Row row = Fields(g, i);
        for (int f = 0; f < 12; ++f) {
            const std::string& value = row[static_cast<std::size_t>(f)];
            sqlite3_bind_text(insert, f + 1, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT;");
    for (int number : kSearched) {
        const std::string name = kNames[number];
        Exec(db, ("CREATE INDEX by_" + name + " ON residence(" + name + ");").c_str());
    }
    Exec(db, "ANALYZE;");
    sqlite3_close(db);
}

// One query: the pane's box and what is typed into it; the criterion is the field's value as a
// prefix, as the database searches it.
struct Query {
    const char* what;
    int box;
    int field;
    std::string value;
};

struct SqliteFigures {
    double firstMs = 0, allMs = 0, sortedByNameMs = 0, sortedByAddressMs = 0;
    std::size_t rows = 0;
};

class SqliteSearch {
public:
    explicit SqliteSearch(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~SqliteSearch() { sqlite3_close(db_); }
    SqliteSearch(const SqliteSearch&) = delete;
    SqliteSearch& operator=(const SqliteSearch&) = delete;

    // Every column of the rows whose field begins with the value, in the order given.
    SqliteFigures Run(const Query& query) {
        SqliteFigures figures;
        const Clock::time_point start = Clock::now();
        figures.rows = Select(query, "", &figures.firstMs, start);
        figures.allMs = WindowBench::MsSince(start);
        const Clock::time_point byName = Clock::now();
        Select(query, " ORDER BY last, first", nullptr, byName);
        figures.sortedByNameMs = WindowBench::MsSince(byName);
        const Clock::time_point byAddress = Clock::now();
        Select(query, " ORDER BY street, CAST(house AS INTEGER), unit, direction", nullptr,
               byAddress);
        figures.sortedByAddressMs = WindowBench::MsSince(byAddress);
        return figures;
    }

private:
    std::size_t Select(const Query& query, const std::string& order, double* firstMs,
                       Clock::time_point start) {
        const std::string column = kNames[query.field];
        const std::string sql =
            "SELECT * FROM residence WHERE " + column + " >= ?1 AND " + column + " < ?2" + order;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        std::string end = query.value;
        end.back() = static_cast<char>(end.back() + 1);
        sqlite3_bind_text(statement, 1, query.value.data(), static_cast<int>(query.value.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, end.data(), static_cast<int>(end.size()), SQLITE_TRANSIENT);
        std::size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (rows == 0 && firstMs) *firstMs = WindowBench::MsSince(start);
            for (int c = 0; c < 12; ++c)
                sink_ += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            ++rows;
        }
        sqlite3_finalize(statement);
        return rows;
    }

    sqlite3* db_ = nullptr;
    std::size_t sink_ = 0;
};

struct PaneFigures {
    double searchMs = 0, firstMs = 0, allMs = 0, sortByNameMs = 0, sortByAddressMs = 0;
    long rows = 0;
};

// The frame on the copy's residence pages with the Reverse Search tab selected.
class ReverseWindow {
public:
    explicit ReverseWindow(const fs::path& catalogue) {
        frame_ =
            WindowBench::ShowFrame(document_, catalogue, "KVF", "Residence", wxSize(1200, 900));
        if (!frame_) return;
        KvView& view = *frame_->GetView();
        const int tab = view.GetTabs()->IndexOf(ViewTabs::kReverseSearch);
        if (tab < 0) return;
        view.SelectTab(tab);
        WindowBench::Settle();
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
        auto& page =
            dynamic_cast<Tabs::ReverseSearch::TabPageForReverseSearch&>(*strip.GetPage(tab));
        if (!page.GetPanes().empty()) pane_ = dynamic_cast<Pane*>(page.GetPanes().front());
        firstPaint_ =
            std::make_unique<FirstPaint>(Results(), [this] { return Results().GetRowCount() > 0; });
    }
    ~ReverseWindow() {
        firstPaint_.reset();
        if (frame_) frame_->Destroy();
        WindowBench::Settle();
    }
    ReverseWindow(const ReverseWindow&) = delete;
    ReverseWindow& operator=(const ReverseWindow&) = delete;

    bool IsUp() const { return pane_ != nullptr; }
    ReverseListCtrl& Results() { return *frame_->GetView()->GetListings().GetResultList(); }

    Kv::IndexPowerSearch& Index() {
        Kv::Book& book = *frame_->GetView()->GetCurrentBook();
        auto* database =
            dynamic_cast<Kv::Database*>(book.GetImages()->databases.at(0).database.get());
        return dynamic_cast<Kv::IndexPowerSearch&>(
            *database->GetTable(0)->FindIndex(kPowerSearchId));
    }

    // The boxes emptied and the query's typed in.
    void Enter(const Query& query) {
        pane_->OnClear();
        wxWindow* box = pane_->FindWindow(query.box);
        if (auto* entry = dynamic_cast<wxTextEntry*>(box))
            entry->ChangeValue(wxString::FromAscii(query.value.c_str()));
        WindowBench::Settle();
    }

    PaneFigures Run(const Query& query) {
        PaneFigures figures;
        Enter(query);
        Kv::IndexPowerSearch& index = Index();
        const Criteria criteria = pane_->BuildCriteria();
        // The index alone as the pane asks it: is the search broad, and its hits; warm, as the
        // pane finds it (the second of two).
        index.OpenTable();
        index.FindByCriteria(criteria, nullptr, nullptr);
        index.CloseTable();
        const Clock::time_point searchStart = Clock::now();
        index.OpenTable();
        const bool broad = index.IsBroadSearch(criteria, Pane::kBroadThreshold);
        index.FindByCriteria(criteria, nullptr, nullptr);
        figures.searchMs = WindowBench::MsSince(searchStart);
        index.CloseTable();
        // The warning about a broad search is answered at once: go on.
        auto& answers = varolis::testing::ModalAnswers::Instance();
        answers.Clear();
        if (broad) answers.ExpectAnswered(KvSkinDlg::IDOK);
        firstPaint_->Reset();
        const Clock::time_point start = Clock::now();
        pane_->OnSearch();
        WindowBench::RunLoopUntil([this] { return !pane_->IsFilling(); });
        Results().Update();
        figures.allMs = WindowBench::MsSince(start);
        figures.firstMs = firstPaint_->MsFrom(start, figures.allMs);
        figures.rows = Results().GetItemCount();
        figures.sortByNameMs = Sort(0);
        figures.sortByAddressMs = Sort(1);
        return figures;
    }

private:
    // A click on the column's header: the sort and the list painted.
    double Sort(int column) {
        const Clock::time_point start = Clock::now();
        wxListEvent click(wxEVT_LIST_COL_CLICK, Results().GetId());
        click.SetEventObject(&Results());
        click.m_col = column;
        Results().GetEventHandler()->ProcessEvent(click);
        Results().Update();
        return WindowBench::MsSince(start);
    }

    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
    Pane* pane_ = nullptr;
    std::unique_ptr<FirstPaint> firstPaint_;
};

int Run(int runs) {
    varolis::testing::ScratchDir scratch;
    const fs::path catalogue = scratch / "catalogue";
    WindowBench::CopySample(catalogue);
    const GeneratedListings generated(varolis::bench::ListingCount());
    const double filesSeconds =
        Seconds([&] { WriteResidence(generated, catalogue / "books" / "KVF26" / "power"); });
    const std::string sqlitePath = (scratch / "residence.sqlite").string();
    const double sqliteSeconds = Seconds([&] { WriteSqlite(generated, sqlitePath); });
    std::printf(
        "bench_reverse_search: %zu listings; database written in %.1f s, SQLite table in %.1f s\n",
        generated.listings.size(), filesSeconds, sqliteSeconds);

    const GeneratedListing& sample = generated.listings[generated.listings.size() / 3];
    const std::vector<Query> queries = {
        {"last name", Pane::kLastName, 0, generated.Surname(sample)},
        {"city", Pane::kCity, 9, generated.Community(sample)},
        {"state", Pane::kState, 10, kStates[sample.community % 10]},
    };
    ReverseWindow window(catalogue);
    if (!window.IsUp()) {
        std::fprintf(stderr, "bench_reverse_search: the reverse search pane did not open\n");
        return 2;
    }
    SqliteSearch sqlite(sqlitePath);
    std::printf("%-10s %8s | %9s %9s %9s %9s %9s | %9s %9s %9s %9s   (ms, median of %d)\n", "query",
                "rows", "search", "first", "all", "sort name", "sort addr", "sq first", "sq all",
                "sq name", "sq addr", runs);
    int result = 0;
    for (const Query& query : queries) {
        std::vector<double> search, first, all, byName, byAddress, sqFirst, sqAll, sqName,
            sqAddress;
        long rows = 0;
        std::size_t sqliteRows = 0;
        for (int run = 0; run < runs; ++run) {
            const PaneFigures pane = window.Run(query);
            const SqliteFigures peer = sqlite.Run(query);
            rows = pane.rows;
            sqliteRows = peer.rows;
            search.push_back(pane.searchMs);
            first.push_back(pane.firstMs);
            all.push_back(pane.allMs);
            byName.push_back(pane.sortByNameMs);
            byAddress.push_back(pane.sortByAddressMs);
            sqFirst.push_back(peer.firstMs);
            sqAll.push_back(peer.allMs);
            sqName.push_back(peer.sortedByNameMs);
            sqAddress.push_back(peer.sortedByAddressMs);
        }
        if (static_cast<std::size_t>(rows) != sqliteRows) {
            std::fprintf(stderr,
                         "bench_reverse_search: the list has %ld rows for the %s, SQLite %zu\n",
                         rows, query.what, sqliteRows);
            result = 1;
        }
        using W = WindowBench;
        std::printf("%-10s %8ld | %9.1f %9.1f %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f %9.1f\n",
                    query.what, rows, W::Median(search), W::Median(first), W::Median(all),
                    W::Median(byName), W::Median(byAddress), W::Median(sqFirst), W::Median(sqAll),
                    W::Median(sqName), W::Median(sqAddress));
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    return WindowBench::Main(argc, argv, [runs] { return Run(runs > 0 ? runs : 1); });
}
