// The View tab's search panes filling their result lists from the indexes of a white pages
// book of 1,000,000 listings (VAROLIS_BENCH_LISTINGS overrides the count), in the program's
// frame at 1280 x 1000, next to the index search alone in the same run.
//
// The sample catalogue is copied and the white pages' indexes are replaced by indexes of the
// generated listings (bench/GeneratedListings.h) in the sample's layouts: the residential
// names (every listing as "SURNAME, FIRST"), the business names (every listing as a business
// "SURNAME HEADING" under its heading), the headings (one per heading and community, 12,000),
// and the listings file with its keyword and phone indexes. For each pane and query, the
// median of the runs of:
//   index    the pane's index answering the query alone, warm (the query searched before, then
//            another query): its Search;
//            for the keyword pane the four searches by kind the pane runs
//   first    from the Search button's handler to the first paint of the result list or tree
//            with rows in it, under the program's own event loop
//   all      to the last row added and the list painted
// The first rows are meant to show within 100 ms.
//
//   bench_panes [runs [pane]]     (one pane: "names", "headings", "business names", "phone" or
//                                 "keywords"; runs itself under xvfb-run without a display)
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchListings.h"
#include "bench/GeneratedListings.h"
#include "bench/WindowBench.h"
#include "book/sections/Index.h"
#include "book/sections/Section.h"
#include "indexes/IndexKVFreeText.h"
#include "tests/testing/ScratchDir.h"
#include "tests/ui/testing/ModalAnswers.h"
#include "ui/controls/lists/CCherryTree.h"
#include "ui/controls/skin/SkinShadeCtrl.h"
#include "ui/tabs/TabCtrl.h"
#include "ui/tabs/search/KeywordResultTree.h"
#include "ui/tabs/search/ShadeForBNS.h"
#include "ui/tabs/search/ShadeForHeadingSearch.h"
#include "ui/tabs/search/ShadeForKeywordSearch.h"
#include "ui/tabs/search/ShadeForNameSearch.h"
#include "ui/tabs/search/ShadeForPhoneNumberSearch.h"
#include "ui/tabs/view/TabPageForView.h"
#include "ui/view/KvView.h"
#include "ui/view/ViewTabs.h"

wxIMPLEMENT_APP_NO_MAIN(KvApp);

namespace {

namespace fs = std::filesystem;
using varolis::bench::FirstPaint;
using varolis::bench::GeneratedListing;
using varolis::bench::GeneratedListings;
using varolis::bench::MakeWord;
using varolis::bench::Seconds;
using varolis::bench::WindowBench;
using Clock = WindowBench::Clock;
using Tabs::KeywordResultTree;
using Tabs::SearchPane;
using namespace Tabs::View;

// Listings a page of the sample's white pages PDF holds, and its pages.
constexpr std::uint32_t kPerPage = 40;
constexpr std::uint32_t kPages = 4;

void PutWord(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

// The generated listings with a heading each; the odd ones are businesses named after their
// owner's surname and their heading.
class PaneListings {
public:
    explicit PaneListings(std::size_t count) : g(count) {
        std::mt19937 gen(20261215);
        for (int i = 0; i < 300; ++i) headings.push_back(MakeWord(gen, 2) + "ERS");
    }

    const std::string& Heading(const GeneratedListing& l) const {
        return headings[(l.surname + l.street) % headings.size()];
    }
    std::string Business(const GeneratedListing& l) const {
        return g.Surname(l) + " " + Heading(l);
    }
    static bool IsBusiness(std::size_t i) { return i % 2 == 1; }
    std::string Area(const GeneratedListing& l) const {
        return std::to_string(200 + l.community * 17);
    }
    std::string Exchange(const GeneratedListing& l) const { return std::to_string(200 + l.street); }
    static std::uint32_t Page(std::size_t i) {
        return static_cast<std::uint32_t>(i / kPerPage) % kPages;
    }
    static std::string Box(std::size_t i) {
        const std::uint32_t y = 60 + 16 * static_cast<std::uint32_t>(i % 20);
        return "40|" + std::to_string(y) + "|290|" + std::to_string(y + 14);
    }

    GeneratedListings g;
    std::vector<std::string> headings;
};

void AddRecord(V5R_MapFile& builder, const std::string& key, const std::string& data) {
    builder.AddRecord(static_cast<int>(key.size()), key.data(), static_cast<int>(data.size()),
                      data.data());
}

void Finish(V5R_MapFile& builder, int flag = 0) {
    if (!builder.Finish(flag)) std::abort();
}

// The residential names (newer layout: street, page, box, display text, sequence number), the
// business names under their headings, and the headings.
void WriteMapFiles(const PaneListings& p, const fs::path& folder) {
    V5R_MapFile names, business, headings;
    names.Create((folder / "names.map").string());
    business.Create((folder / "bns.map").string());
    headings.Create((folder / "headings.map").string());
    for (std::size_t i = 0; i < p.g.listings.size(); ++i) {
        const GeneratedListing& l = p.g.listings[i];
        const std::string page = std::to_string(PaneListings::Page(i) + 1);
        AddRecord(names, p.g.Surname(l) + ", " + p.g.First(l),
                  std::to_string(l.house) + " " + p.g.Street(l) + "|" + page + "|" +
                      PaneListings::Box(i) + "||" + std::to_string(i + 1));
        AddRecord(business, p.Business(l),
                  p.Heading(l) + "|" + page + "|" + PaneListings::Box(i) + "|" + p.Business(l));
    }
    for (std::size_t h = 0; h < p.headings.size(); ++h) {
        for (std::size_t c = 0; c < p.g.communities.size(); ++c) {
            const std::string heading = p.headings[h] + " - " + p.g.communities[c];
            AddRecord(headings, heading,
                      std::to_string(h % kPages) + "|" + PaneListings::Box(c) + "|" + heading);
        }
    }
    Finish(names, 2);
    Finish(business);
    Finish(headings);
}

// The listings file and its keyword and phone indexes in the layout of
// tools/make_free_text_index.py.
void WriteFreeText(const PaneListings& p, const fs::path& folder) {
    V5R_MapFile keywords, phones;
    keywords.Create((folder / "keywords.map").string());
    phones.Create((folder / "phones.map").string());
    std::FILE* data = std::fopen((folder / "listings.dat").c_str(), "wb");
    std::uint32_t position = 1, offset = 0;
    for (std::size_t i = 0; i < p.g.listings.size(); ++i) {
        const GeneratedListing& l = p.g.listings[i];
        const bool business = PaneListings::IsBusiness(i);
        const std::string name = business ? p.Business(l) : p.g.Surname(l) + " " + p.g.First(l);
        const std::string heading = business ? p.Heading(l) : name;
        const std::string page = std::to_string(PaneListings::Page(i));
        const std::string street = std::to_string(l.house) + " " + p.g.Street(l);
        const std::string phone = p.Area(l) + " " + p.Exchange(l) + " " + std::to_string(l.line);
        const std::string code = "V" + std::to_string(i);
        const std::string record = name + "|" + heading + "|" + page + "|" + PaneListings::Box(i) +
                                   "|" + p.g.Community(l) + "|0|" + std::to_string(i % 200) + "|" +
                                   page + "|" + PaneListings::Box(i) + "|" + phone + "|" + street +
                                   "|" + code;
        std::fwrite(record.data(), 1, record.size(), data);
        std::fwrite("\r\n", 1, 2, data);
        std::string occurrence("\x01\x02", 2);
        PutWord(occurrence, PaneListings::Page(i));
        const std::uint32_t y = 60 + 16 * static_cast<std::uint32_t>(i % 20);
        for (std::uint32_t v : {40u, y, 290u, y + 14}) PutWord(occurrence, v);
        PutWord(occurrence, static_cast<std::uint32_t>(record.size()));
        PutWord(occurrence, offset);
        std::vector<std::string> words{p.g.Surname(l), business ? p.Heading(l) : p.g.First(l)};
        if (business) words.push_back(p.Heading(l));
        for (const std::string& word :
             {std::to_string(l.house), p.g.Street(l).substr(0, p.g.Street(l).size() - 3),
              std::string("ST"), p.g.Community(l), p.Area(l), p.Exchange(l), std::to_string(l.line),
              code}) {
            words.push_back(word);
        }
        const std::uint32_t first = position;
        for (const std::string& word : words) {
            std::string key = word;
            key += '\0';
            PutWord(key, position++);
            AddRecord(keywords, key, occurrence + word);
        }
        const std::string digits = p.Area(l) + p.Exchange(l) + std::to_string(l.line);
        const std::string groups[] = {p.Area(l), p.Exchange(l), std::to_string(l.line)};
        for (std::uint32_t part = 0; part < 3; ++part) {
            std::string key = std::to_string(part) + groups[part];
            key += '\0';
            PutWord(key, first + part);
            AddRecord(phones, key, occurrence + digits);
        }
        position = std::max(position, first + 3) + 1;
        offset += static_cast<std::uint32_t>(record.size() + 2);
    }
    std::fclose(data);
    Finish(keywords);
    Finish(phones);
}

struct Figures {
    double indexMs = 0, firstMs = 0, allMs = 0;
    std::size_t hits = 0;
    long rows = 0;
};

// What the index alone answers: the hits and whether the result limit cut them.
struct Answer {
    std::size_t hits = 0;
    bool truncated = false;
};

// One pane and query: the section it searches, how the query is typed, the index alone, the
// pane's result window and its rows.
struct Case {
    std::string pane, query, section;
    std::function<SearchPane*(Tabs::View::TabPageForView&)> open;
    std::function<void(SearchPane&)> type;
    // The index's search for a query; the decoy's answer is not timed.
    std::function<Answer(Kv::Section&, const std::string&)> indexSearch;
    std::string indexQuery, decoy = "QZQZ";
    std::function<wxWindow*(SearchPane&)> results;
    std::function<long(wxWindow&)> rows;
};

// The frame on a section of the copy's white pages with its View tab.
class PanesWindow {
public:
    PanesWindow(const fs::path& catalogue, const std::string& section) {
        frame_ = WindowBench::ShowFrame(document_, catalogue, "WHP", section, wxSize(1280, 1000));
    }
    ~PanesWindow() {
        if (frame_) frame_->Destroy();
        WindowBench::Settle();
    }
    PanesWindow(const PanesWindow&) = delete;
    PanesWindow& operator=(const PanesWindow&) = delete;

    bool IsUp() const { return frame_ && frame_->GetView()->GetSection(); }
    Kv::Section& Section() { return *frame_->GetView()->GetSection(); }
    TabPageForView& ViewTab() {
        KvView& view = *frame_->GetView();
        auto& strip = dynamic_cast<MFC_Controls::TabCtrl&>(view.GetTabs()->GetStrip());
        return dynamic_cast<TabPageForView&>(
            *strip.GetPage(view.GetTabs()->IndexOf(ViewTabs::kView)));
    }

private:
    std::unique_ptr<KvDoc> document_;
    KvFrame* frame_ = nullptr;
};

// The View tab's pane of the type, opened by a click on its header when it is closed.
template <typename Pane>
SearchPane* OpenPane(TabPageForView& tab) {
    for (std::size_t i = 0; i < tab.GetPanes().size(); ++i) {
        auto* pane = dynamic_cast<Pane*>(tab.GetPanes()[i]);
        if (!pane) continue;
        if (!pane->IsShown()) {
            const wxRect rect = tab.GetShades()[i]->GetScreenRect();
            wxUIActionSimulator mouse;
            mouse.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
            WindowBench::Settle();
            mouse.MouseClick();
            WindowBench::Settle();
        }
        return pane;
    }
    return nullptr;
}

void SetText(SearchPane& pane, int id, const std::string& text) {
    if (auto* box = dynamic_cast<wxTextCtrl*>(pane.FindWindow(id)))
        box->ChangeValue(wxString::FromAscii(text.c_str()));
}

Kv::Index* IndexOfRole(Kv::Section& section, std::int32_t role) {
    for (Kv::Index* index = section.FirstIndex(); index; index = section.NextIndex()) {
        if (index->GetRoleId() == role) return index;
    }
    return nullptr;
}

Answer SearchRole(Kv::Section& section, std::int32_t role, const std::string& query) {
    Kv::Index* index = IndexOfRole(section, role);
    if (!index) return {};
    bool exact = false;
    Answer answer;
    answer.hits = index->Search(query, &exact, &answer.truncated).size();
    return answer;
}

long ListRows(wxWindow& window) {
    auto* list = dynamic_cast<wxListCtrl*>(&window);
    return list ? list->GetItemCount() : 0;
}

long TreeRows(wxWindow& window) {
    auto* tree = dynamic_cast<MFC_Controls::CCherryTree*>(&window);
    return tree ? tree->GetCount() : 0;
}

// A case of a pane with a single query box.
template <typename Pane>
Case BoxCase(const std::string& label, const std::string& section, const std::string& query,
             std::int32_t role, int resultsId, bool tree) {
    Case c;
    c.pane = label;
    c.query = query;
    c.section = section;
    c.open = [](TabPageForView& tab) { return OpenPane<Pane>(tab); };
    c.type = [query](SearchPane& pane) { SetText(pane, SearchPane::kQueryBox, query); };
    c.indexSearch = [role](Kv::Section& s, const std::string& q) { return SearchRole(s, role, q); };
    c.indexQuery = query;
    c.results = [resultsId](SearchPane& pane) { return pane.FindWindow(resultsId); };
    c.rows = tree ? TreeRows : ListRows;
    return c;
}

Case PhoneCase(const std::string& area, const std::string& exchange) {
    Case c;
    c.pane = "phone";
    c.query = area + " " + exchange;
    c.section = "Keywords";
    c.open = [](TabPageForView& tab) { return OpenPane<ShadeForPhoneNumberSearch>(tab); };
    c.type = [area, exchange](SearchPane& pane) {
        SetText(pane, ShadeForPhoneNumberSearch::kAreaCode, area);
        SetText(pane, ShadeForPhoneNumberSearch::kExchange, exchange);
        SetText(pane, ShadeForPhoneNumberSearch::kLineNumber, "");
    };
    // The pane lists the first hits only and tells that there were too many.
    c.indexSearch = [](Kv::Section& s, const std::string& q) {
        Answer answer = SearchRole(s, 9, q);
        answer.truncated = answer.truncated || answer.hits > ShadeForPhoneNumberSearch::kMostShown;
        return answer;
    };
    c.indexQuery = area + "|" + exchange + "|";
    c.decoy = "999|999|";
    c.results = [](SearchPane& pane) {
        return pane.FindWindow(ShadeForPhoneNumberSearch::kResultTree);
    };
    c.rows = TreeRows;
    return c;
}

// The searches by kind the yellow-pages keyword pane runs: categories, guides, business
// names, and the ad and listing text, with the index's files held open across them as the
// pane holds them.
Answer SearchKinds(Kv::Section& section, const std::string& query) {
    auto* index = dynamic_cast<Kv::IndexKVFreeText*>(IndexOfRole(section, 8));
    if (!index) return {};
    index->BeginAccess();
    struct EndOnExit {
        Kv::IndexKVFreeText* index;
        ~EndOnExit() { index->EndAccess(); }
    } end{index};
    Answer answer;
    for (std::int32_t kind : {7, 13, 1, 11}) {
        std::string text = query;
        bool exact = false, truncated = false;
        answer.hits += index->FindByKind(text, &exact, &truncated, kind, "USA").size();
        answer.truncated = answer.truncated || truncated;
    }
    return answer;
}

Case KeywordCase(const std::string& query) {
    Case c = BoxCase<ShadeForKeywordSearch>("keywords", "Keywords", query, 8, 0, true);
    c.indexSearch = SearchKinds;
    c.results = [](SearchPane& pane) {
        KeywordResultTree* results = dynamic_cast<ShadeForKeywordSearch&>(pane).GetResults();
        return results ? static_cast<wxWindow*>(&results->Tree()) : nullptr;
    };
    return c;
}

std::vector<Case> Cases(const PaneListings& p) {
    const GeneratedListing& l = p.g.listings[p.g.listings.size() / 3 + 1];
    const std::string surname = p.g.Surname(l);
    return {
        BoxCase<ShadeForNameSearch>("names", "Residential", surname, 1,
                                    ShadeForNameSearch::kAreaList, false),
        BoxCase<ShadeForNameSearch>("names", "Residential", surname.substr(0, 2), 1,
                                    ShadeForNameSearch::kAreaList, false),
        BoxCase<ShadeForHeadingSearch>("headings", "Business Names", p.Heading(l), 2,
                                       ShadeForHeadingSearch::kResultList, false),
        BoxCase<ShadeForHeadingSearch>("headings", "Business Names", p.Heading(l).substr(0, 1), 2,
                                       ShadeForHeadingSearch::kResultList, false),
        BoxCase<ShadeForBNS>("business names", "Business Names", surname, 1,
                             ShadeForBNS::kResultTree, true),
        BoxCase<ShadeForBNS>("business names", "Business Names", surname.substr(0, 2), 1,
                             ShadeForBNS::kResultTree, true),
        PhoneCase(p.Area(l), p.Exchange(l)),
        KeywordCase(surname),
        KeywordCase(p.Heading(l)),
    };
}

Figures Measure(Case& c, SearchPane& pane, wxWindow& results, FirstPaint& paint,
                Kv::Section& section) {
    Figures figures;
    c.type(pane);
    WindowBench::Settle();
    // The index warm, as the pane finds it after the timed search, but not holding this query's
    // answer: the query searched once, then another query, then the timed one.
    c.indexSearch(section, c.indexQuery);
    c.indexSearch(section, c.decoy);
    const Clock::time_point searchStart = Clock::now();
    const Answer answer = c.indexSearch(section, c.indexQuery);
    figures.indexMs = WindowBench::MsSince(searchStart);
    figures.hits = answer.hits;
    // A list the result limit cut ends with the message that there were too many: answered.
    auto& answers = varolis::testing::ModalAnswers::Instance();
    answers.Clear();
    if (answer.truncated) answers.ExpectAnswered(wxID_OK);
    paint.Reset();
    const Clock::time_point start = Clock::now();
    pane.Search();
    WindowBench::RunLoopUntil([&pane] { return !pane.Fill().IsRunning(); });
    results.Update();
    figures.allMs = WindowBench::MsSince(start);
    figures.firstMs = paint.MsFrom(start, figures.allMs);
    figures.rows = c.rows(results);
    return figures;
}

int Run(int runs, const std::string& only) {
    varolis::testing::ScratchDir scratch;
    const fs::path catalogue = scratch / "catalogue";
    WindowBench::CopySample(catalogue);
    const PaneListings listings(varolis::bench::ListingCount());
    const fs::path book = catalogue / "books" / "WHP26";
    const double seconds = Seconds([&] {
        WriteMapFiles(listings, book / "index");
        WriteFreeText(listings, book / "white");
    });
    std::printf("bench_panes: %zu listings; indexes written in %.1f s\n",
                listings.g.listings.size(), seconds);
    std::printf("%-15s %-22s %6s %6s | %9s %9s %9s   (ms, median of %d)\n", "pane", "query", "hits",
                "rows", "index", "first", "all", runs);
    int result = 0;
    for (Case& c : Cases(listings)) {
        if (!only.empty() && c.pane != only) continue;
        PanesWindow window(catalogue, c.section);
        SearchPane* pane = window.IsUp() ? c.open(window.ViewTab()) : nullptr;
        wxWindow* results = pane ? c.results(*pane) : nullptr;
        if (!results) {
            std::fprintf(stderr, "bench_panes: the %s pane did not open on %s\n", c.pane.c_str(),
                         c.section.c_str());
            result = 1;
            continue;
        }
        FirstPaint paint(*results, [&c, results] { return c.rows(*results) > 0; });
        std::vector<double> index, first, all;
        Figures figures;
        for (int run = 0; run < runs; ++run) {
            figures = Measure(c, *pane, *results, paint, window.Section());
            index.push_back(figures.indexMs);
            first.push_back(figures.firstMs);
            all.push_back(figures.allMs);
        }
        using W = WindowBench;
        std::printf("%-15s %-22s %6zu %6ld | %9.1f %9.1f %9.1f\n", c.pane.c_str(), c.query.c_str(),
                    figures.hits, figures.rows, W::Median(index), W::Median(first), W::Median(all));
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string only = argc > 2 ? argv[2] : "";
    return WindowBench::Main(argc, argv, [runs, only] { return Run(runs > 0 ? runs : 1, only); });
}
