#pragma once
// The Indexed space [/Indexed base hival lookup]: a colour is one byte, an index into a palette
// of hival + 1 entries in the base space's components, built from the lookup bytes on first use.
//
// The file decides hival and the lookup data, so both are checked: hival is taken within 0 to
// 255 (a negative one gives no palette, and the space draws white), lookup data shorter than the
// palette leave the missing components 0, and an index above hival draws as the last entry.

#include <memory>

#include "pdf/content/color/PdfColorSpace.h"
#include "pdf/content/color/PdfColorTable.h"

class PdfColorSpace_Indexed : public PdfColorSpace {
public:
    std::int32_t GetComponentCount() override { return 1; }
    void Init(PdfEngine* engine, PdfDirectObj* definition) override;
    std::unique_ptr<PdfColorSpace> Clone() override;
    PdfRGB ToRGB(const std::uint8_t* components) override;
    PdfRGB ColorToRGB(const PdfColor& color) override;
    // The nearest palette entry, through the process-wide cache.
    PdfColor RGBToColor(std::uint32_t rgb) override;
    std::int32_t GetFamily() override { return kIndexed; }
    // The base space's answer; true while there is no palette.
    bool IsRGBCompatible() override;

    // Gives the space a copy of a ready palette.
    void SetTable(const PdfColorTable& table);
    // The palette, built first when there is none yet; null when it cannot be built (yet).
    PdfColorTable* GetTable();
    // Sets the nearest-colour cache's mode and answers the previous one. Callers reset the
    // cache by selecting 1 and then 0.
    static std::int32_t SelectLookupCache(std::int32_t mode);

private:
    void BuildTable();

    PdfDirectObj* base_ = nullptr;
    PdfDirectObj* hival_ = nullptr;
    PdfDirectObj* lookup_ = nullptr;
    std::unique_ptr<PdfColorTable> table_;
};
