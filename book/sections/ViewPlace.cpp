/*
 * Resolves the current view state into pointers to catalogue, book and section, going down one
 * level at a time and returning what it has at the first index out of range. A process-wide
 * catalogue stands in when the state names none.
 */
#include "book/sections/ViewPlace.h"

#include "book/Archive.h"
#include "book/StateItem.h"
#include "book/sections/Section.h"
#include "support/core/MachineInfo.h"
#include "support/core/ProcessSetting.h"
#include "support/online/Factory.h"

namespace Kv {

namespace {

v5r::ProcessSetting<Archive*> documentCatalogue{nullptr};

}  // namespace

void ViewPlace::SetDocumentCatalogue(Archive* catalogue) { documentCatalogue.Set(catalogue); }

ViewPlace ViewPlace::Current() {
    ViewPlace place;
    const StateItem* item = StateItem::GetCurrent();
    place.catalogue = item && item->catalogue ? item->catalogue : documentCatalogue.Get();
    // Without a state item the result holds at most the document's catalogue.
    if (!item || !place.catalogue) return place;
    // Copied before the book is looked up and not checked against a page count, so it can be set
    // while book is null.
    place.pageIndex = item->pageIndex;
    if (item->bookIndex < 0 ||
        static_cast<std::size_t>(item->bookIndex) >= place.catalogue->GetBookCount()) {
        return place;
    }
    place.book = place.catalogue->GetBook(static_cast<std::size_t>(item->bookIndex));
    if (item->sectionIndex < 0 ||
        static_cast<std::size_t>(item->sectionIndex) >= place.book->GetSectionCount()) {
        return place;
    }
    // Null as well when the entry at a valid index is not a Section.
    place.section = dynamic_cast<Section*>(
        place.book->GetSection(static_cast<std::size_t>(item->sectionIndex)));
    return place;
}

std::string ViewPlace::MachineHash() {
    // Without a platform the machine is unknown, as when its adapters cannot be read.
    v5r::Factory* factory = v5r::Factory::Instance();
    return factory ? factory->CreateMachineInfo()->GetMachineHash() : std::string(32, '0');
}

}  // namespace Kv
