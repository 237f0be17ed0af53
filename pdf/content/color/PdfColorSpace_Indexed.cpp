/*
 * Turns a one-byte palette index into RGB and back. Init only records the three elements of the
 * definition; the palette is built when GetTable first finds none, and the conversions all go
 * through GetTable. A build that cannot finish leaves table_ null, so the next call tries again
 * and the palette can appear once its objects have arrived. Each caller therefore has its own
 * answer for a null table: white from ToRGB, index 255 from RGBToColor, true from IsRGBCompatible.
 */
#include "pdf/content/color/PdfColorSpace_Indexed.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pdf/content/color/PdfColorSpaceElement.h"
#include "pdf/content/color/PdfColorSpaceNesting.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/color/PdfNearestColorCache.h"
#include "pdf/document/PdfDirectObj.h"

namespace {

constexpr PdfRGB kWhite{255, 255, 255};

// The lookup bytes of a string, hexadecimal string or stream; empty for anything else.
std::string LookupBytes(PdfDirectObj* lookup) {
    switch (lookup->GetKind()) {
        case PdfDirectObj::kString:
            return lookup->GetText();
        case PdfDirectObj::kHexString: {
            const std::string* bytes = lookup->GetHexString();
            return bytes ? *bytes : std::string();
        }
        case PdfDirectObj::kStream:
            return lookup->GetStream();
        default:
            return {};
    }
}

}  // namespace

void PdfColorSpace_Indexed::Init(PdfEngine* engine, PdfDirectObj* definition) {
    PdfColorSpace::Init(engine, definition);
    base_ = PdfColorSpaceElement(definition, 1);
    hival_ = PdfColorSpaceElement(definition, 2);
    lookup_ = PdfColorSpaceElement(definition, 3);
    // A palette built from the previous definition would be stale, and GetTable does not rebuild
    // while table_ is set.
    table_.reset();
}

std::unique_ptr<PdfColorSpace> PdfColorSpace_Indexed::Clone() {
    return CloneAs<PdfColorSpace_Indexed>();
}

PdfColorTable* PdfColorSpace_Indexed::GetTable() {
    if (!table_) BuildTable();
    return table_.get();
}

void PdfColorSpace_Indexed::BuildTable() {
    PdfEngine* engine = GetEngine();
    if (!engine || !base_ || !hival_ || !lookup_) return;
    const bool loading = engine->IsLoading();
    // Returning with table_ still null is what keeps a later call free to build from the complete
    // objects.
    if (PdfIsStillArriving(loading, base_) || PdfIsStillArriving(loading, hival_) ||
        PdfIsStillArriving(loading, lookup_)) {
        return;
    }
    PdfColorSpaceNesting nesting("PdfColorSpace_Indexed::BuildTable()");
    std::unique_ptr<PdfColorSpace> base = engine->CreatePdfColorSpace(base_, true);
    if (!base) return;
    PdfDirectObj* hival = hival_->GetRefObject(engine->GetViewId());
    PdfDirectObj* lookup = lookup_->GetRefObject(engine->GetViewId());
    if (!hival || !lookup || !hival->IsNumber() || hival->GetInteger() < 0) return;
    const std::string bytes = LookupBytes(lookup);
    const std::size_t n = static_cast<std::size_t>(base->GetComponentCount());
    // hival is the highest index and not a count, hence the + 1: hival 1 gives 2 entries, and 300
    // is cut to 255 and gives 256, as many as a one-byte index can reach.
    std::vector<PdfColor> entries(static_cast<std::size_t>(std::min(hival->GetInteger(), 255)) + 1);
    // Entries are packed n bytes each: with n = 3, entry 2 takes bytes 6, 7 and 8. For a base
    // space with another component count no lookup bytes are read and the entries keep their
    // initial value.
    if (n == 1 || n == 3 || n == 4) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            for (std::size_t c = 0; c < n && i * n + c < bytes.size(); ++c) {
                entries[i][c] = static_cast<std::uint8_t>(bytes[i * n + c]);
            }
        }
    }
    table_ = std::make_unique<PdfColorTable>();
    table_->Fill(base->Clone(), std::move(entries));
}

PdfRGB PdfColorSpace_Indexed::ToRGB(const std::uint8_t* components) {
    PdfColorTable* table = GetTable();
    // A table that came in through SetTable may never have been filled; it then has no base and a
    // count of -1.
    if (!table || !table->GetBase() || table->GetCount() <= 0) return kWhite;
    // With 16 entries, byte 200 becomes index 15. The count is above 0 here, so the subtraction
    // cannot wrap.
    const std::size_t index =
        std::min<std::size_t>(components[0], static_cast<std::size_t>(table->GetCount()) - 1);
    PdfColorSpaceNesting nesting("PdfColorSpace_Indexed::ToRGB()");
    return table->GetBase()->ColorToRGB(table->GetEntries()[index]);
}

PdfRGB PdfColorSpace_Indexed::ColorToRGB(const PdfColor& color) {
    return ToRGB(color.bytes.data());
}

PdfColor PdfColorSpace_Indexed::RGBToColor(std::uint32_t rgb) {
    PdfColor color;
    PdfColorTable* table = GetTable();
    if (!table) {
        // The same index that the nearest-colour cache gives when no entry qualifies.
        color[0] = 255;
        return color;
    }
    PdfColorSpaceNesting nesting("PdfColorSpace_Indexed::RGBToColor()");
    color[0] = PdfNearestColorCache::Instance().Find(*table, rgb);
    return color;
}

bool PdfColorSpace_Indexed::IsRGBCompatible() {
    PdfColorTable* table = GetTable();
    if (!table || !table->GetBase()) return true;
    PdfColorSpaceNesting nesting("PdfColorSpace_Indexed::IsRGBCompatible()");
    return table->GetBase()->IsRGBCompatible();
}

void PdfColorSpace_Indexed::SetTable(const PdfColorTable& table) {
    // From here on GetTable returns this copy and does not build from the definition, until Init
    // drops it.
    table_ = std::make_unique<PdfColorTable>(table);
}

std::int32_t PdfColorSpace_Indexed::SelectLookupCache(std::int32_t mode) {
    return PdfNearestColorCache::Instance().SelectMode(mode);
}
