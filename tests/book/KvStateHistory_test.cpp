// The view's history: what a change records, back and forward, the published current item,
// and entries whose catalogue, book or section went away in the meantime.
#include "book/KvStateHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/Archive.h"
#include "book/Book.h"

namespace {

using Kv::KvStateHistory;
using Kv::KvStateItem;

// Turns to a page with the change bracket a navigation uses.
void ShowPage(KvStateHistory& history, std::int32_t page, double zoom = 0) {
    history.BeginChange();
    history.Live().pageIndex = page;
    history.Live().zoom = zoom;
    history.EndChange();
}

// Shows a target by writing it into the live entry, as the view's ApplyState does, with its
// own nested change brackets.
KvStateHistory::Show WriteInto(KvStateHistory& history) {
    return [&history](const KvStateItem& target, std::string&) {
        history.BeginChange();
        history.Live() = target;
        history.EndChange();
        return true;
    };
}

std::shared_ptr<Kv::Archive> CatalogueOfTwoBooks() {
    auto catalogue = std::make_shared<Kv::Archive>("Test", v5r::Version());
    for (const char* folder : {"/books/A26", "/books/B26"}) {
        auto book = std::make_unique<Kv::Book>(folder, "CO", v5r::Version());
        book->SetPath(folder);
        book->AddSection(std::make_unique<Kv::SectionGroup>("White"));
        book->AddSection(std::make_unique<Kv::SectionGroup>("Yellow"));
        catalogue->AddBook(std::move(book));
    }
    return catalogue;
}

TEST(KvStateHistory, StartsWithOnePublishedResetEntry) {
    KvStateHistory history;
    ASSERT_EQ(history.GetCount(), 1u);
    EXPECT_EQ(Kv::StateItem::GetCurrent(), &history.Live());
    EXPECT_EQ(history.Live().zoom, -4.0);
    EXPECT_EQ(history.Live().displayKind, 1);
    EXPECT_EQ(history.Live().catalogue, nullptr);
}

TEST(KvStateHistory, DestroyedHistoryLeavesNoCurrentItem) {
    {
        KvStateHistory history;
        ShowPage(history, 3);
    }
    EXPECT_EQ(Kv::StateItem::GetCurrent(), nullptr);
}

struct FieldChange {
    const char* name;
    void (*change)(KvStateItem&);
    bool records;
};

class KvStateHistoryFields : public ::testing::TestWithParam<FieldChange> {};

TEST_P(KvStateHistoryFields, RecordOnlyWhatIsShown) {
    KvStateHistory history;
    history.BeginChange();
    GetParam().change(history.Live());
    history.EndChange();
    EXPECT_EQ(history.GetCount(), GetParam().records ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KvStateHistoryFields,
    ::testing::Values(FieldChange{"scroll", [](KvStateItem& i) { i.scrollY = 300; }, false},
                      FieldChange{"caret", [](KvStateItem& i) { i.pointX = 10; }, false},
                      FieldChange{"kind", [](KvStateItem& i) { i.displayKind = 0; }, false},
                      FieldChange{"address", [](KvStateItem& i) { i.text = "https://x/"; }, true},
                      FieldChange{"tab", [](KvStateItem& i) { i.tabIndex = 2; }, true},
                      FieldChange{"section", [](KvStateItem& i) { i.sectionIndex = 1; }, true},
                      FieldChange{"zoom", [](KvStateItem& i) { i.zoom = 1.5; }, true},
                      FieldChange{"facing", [](KvStateItem& i) { i.facingPages = 1; }, true}),
    [](const ::testing::TestParamInfo<FieldChange>& info) { return info.param.name; });

TEST(KvStateHistory, OnlyTheOutermostChangeRecords) {
    KvStateHistory history;
    history.BeginChange();
    ShowPage(history, 4);
    ShowPage(history, 5);
    EXPECT_EQ(history.GetCount(), 1u);
    history.EndChange();
    ASSERT_EQ(history.GetCount(), 2u);
    EXPECT_EQ(history.GetEntry(0).pageIndex, 0);
    EXPECT_EQ(history.GetEntry(1).pageIndex, 5);
}

TEST(KvStateHistory, BackAndForwardRestorePagesZoomsSectionsAndTabs) {
    KvStateHistory history;
    ShowPage(history, 2, -1);
    ShowPage(history, 7, 1.5);
    history.BeginChange();
    history.Live().sectionIndex = 1;
    history.Live().tabIndex = 3;
    history.EndChange();
    ASSERT_EQ(history.GetCount(), 4u);

    EXPECT_EQ(history.StepBack(WriteInto(history)), "");
    EXPECT_EQ(history.Live().sectionIndex, 0);
    EXPECT_EQ(history.Live().tabIndex, 0);
    EXPECT_EQ(history.Live().pageIndex, 7);
    EXPECT_EQ(history.Live().zoom, 1.5);
    EXPECT_EQ(history.StepBack(WriteInto(history)), "");
    EXPECT_EQ(history.Live().pageIndex, 2);
    EXPECT_EQ(history.Live().zoom, -1);
    EXPECT_EQ(history.StepForward(WriteInto(history)), "");
    EXPECT_EQ(history.StepForward(WriteInto(history)), "");
    EXPECT_EQ(history.Live().tabIndex, 3);
    EXPECT_EQ(history.Live().sectionIndex, 1);
    EXPECT_EQ(history.GetCount(), 4u) << "showing an entry records nothing";
    EXPECT_EQ(Kv::StateItem::GetCurrent(), &history.Live());
}

TEST(KvStateHistory, ANewChangeAfterBackDropsTheForwardEntries) {
    KvStateHistory history;
    ShowPage(history, 1);
    ShowPage(history, 2);
    history.StepBack(WriteInto(history));
    ShowPage(history, 9);
    ASSERT_EQ(history.GetCount(), 3u);
    EXPECT_EQ(history.GetEntry(1).pageIndex, 1);
    EXPECT_EQ(history.GetEntry(2).pageIndex, 9);
    EXPECT_EQ(history.GetCurrentIndex(), 2u);
}

TEST(KvStateHistory, StepsPastEitherEndStayAndPublish) {
    KvStateHistory history;
    ShowPage(history, 1);
    history.Forward();
    EXPECT_EQ(history.GetCurrentIndex(), 1u);
    history.Back();
    history.Back();
    EXPECT_EQ(history.GetCurrentIndex(), 0u);
    EXPECT_EQ(Kv::StateItem::GetCurrent(), &history.Live());
    bool called = false;
    EXPECT_EQ(history.StepBack([&](const KvStateItem&, std::string&) { return called = true; }),
              "");
    EXPECT_FALSE(called);
}

TEST(KvStateHistory, ARecordThatGrowsTheListKeepsTheCurrentItemPublished) {
    KvStateHistory history;
    for (int page = 1; page <= 100; ++page) {
        ShowPage(history, page);
        ASSERT_EQ(Kv::StateItem::GetCurrent(), &history.Live());
    }
    EXPECT_EQ(history.GetCount(), 101u);
}

TEST(KvStateHistory, AStepPassesOverEntriesThatCannotBeShown) {
    KvStateHistory history;
    ShowPage(history, 1);
    ShowPage(history, 2);
    ShowPage(history, 3);
    std::vector<std::int32_t> tried;
    const std::string message = history.StepBack([&](const KvStateItem& target, std::string& text) {
        tried.push_back(target.pageIndex);
        if (target.pageIndex == 2) {
            text = "gone";
            return false;
        }
        history.Live().pageIndex = target.pageIndex;
        return true;
    });
    EXPECT_EQ(message, "");
    EXPECT_EQ(tried, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(history.GetCurrentIndex(), 1u);
    EXPECT_EQ(history.Live().pageIndex, 1);
    EXPECT_EQ(history.GetEntry(2).pageIndex, 2) << "the passed entry stays as it was";
    EXPECT_EQ(history.GetEntry(3).pageIndex, 3);
    EXPECT_TRUE(history.IsEnabled());
}

TEST(KvStateHistory, AStepWithNoEntryThatCanBeShownStaysPutAndTellsWhy) {
    KvStateHistory history;
    ShowPage(history, 1);
    ShowPage(history, 2);
    ShowPage(history, 3);
    int tries = 0;
    const std::string message = history.StepBack([&](const KvStateItem&, std::string& text) {
        ++tries;
        text = "gone";
        return false;
    });
    EXPECT_EQ(message, "gone");
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(history.GetCurrentIndex(), 3u);
    EXPECT_EQ(history.Live().pageIndex, 3);
    EXPECT_EQ(history.GetEntry(2).pageIndex, 2) << "the failed targets stay as they were";
    EXPECT_EQ(Kv::StateItem::GetCurrent(), &history.Live());
    EXPECT_TRUE(history.IsEnabled());
}

TEST(KvStateHistory, EntriesKeepTheirCatalogueAlive) {
    KvStateHistory history;
    std::weak_ptr<Kv::Archive> watch;
    {
        std::shared_ptr<Kv::Archive> catalogue = CatalogueOfTwoBooks();
        watch = catalogue;
        history.BeginChange();
        history.Live().SetCatalogue(catalogue);
        history.Live().SetBook(1, *catalogue->GetBook(1));
        history.Live().sectionIndex = 1;
        history.EndChange();
        ShowPage(history, 4);
    }
    ASSERT_FALSE(watch.expired());
    const KvStateItem::Target target = history.GetEntry(1).Resolve(nullptr);
    ASSERT_TRUE(target.Found()) << target.message;
    EXPECT_EQ(target.book->GetFolder(), watch.lock()->GetBook(1)->GetFolder());
    EXPECT_EQ(target.section->GetName(), "Yellow");
}

TEST(KvStateHistory, ABookThatMovedIsFoundByItsFolder) {
    std::shared_ptr<Kv::Archive> catalogue = CatalogueOfTwoBooks();
    KvStateItem item;
    item.SetCatalogue(catalogue);
    item.SetBook(1, *catalogue->GetBook(1));
    auto first = std::make_unique<Kv::Book>("C", "CO", v5r::Version());
    first->SetPath("/books/C26");
    catalogue->AddBook(std::move(first));
    item.bookIndex = 2;
    const KvStateItem::Target target = item.Resolve(nullptr);
    ASSERT_TRUE(target.Found()) << target.message;
    EXPECT_EQ(target.book, catalogue->GetBook(1));
}

TEST(KvStateHistory, ARemovedBookOrSectionIsRefusedWithAMessage) {
    std::shared_ptr<Kv::Archive> catalogue = CatalogueOfTwoBooks();
    KvStateItem item;
    item.SetCatalogue(catalogue);
    item.SetBook(1, *catalogue->GetBook(1));
    item.sectionIndex = 5;
    EXPECT_EQ(item.Resolve(nullptr).message, "The section is no longer in the book.");
    item.SetBook(1, *catalogue->GetBook(1));
    item.sectionIndex = 0;
    item.SetCatalogue(std::make_shared<Kv::Archive>("Empty", v5r::Version()));
    EXPECT_EQ(item.Resolve(nullptr).message, "The book is no longer in the catalogue.");
    KvStateItem none;
    EXPECT_EQ(none.Resolve(nullptr).message, "No catalogue is open.");
}

TEST(KvStateHistory, AnEntryWithoutCatalogueUsesTheViewsOne) {
    std::shared_ptr<Kv::Archive> catalogue = CatalogueOfTwoBooks();
    KvStateItem item;
    item.bookIndex = 0;
    const KvStateItem::Target target = item.Resolve(catalogue.get());
    ASSERT_TRUE(target.Found()) << target.message;
    EXPECT_EQ(target.book, catalogue->GetBook(0));
}

}  // namespace
