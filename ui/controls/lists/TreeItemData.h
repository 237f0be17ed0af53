#pragma once
// The owner-drawn tree's per-item appearance: pictures drawn before and after an item's text,
// the item's colours, font style, indent and hot tracking, and where the last paint put the
// item's parts.

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <list>
#include <memory>

#include "platform/gdi/DeviceContext.h"
#include "ui/controls/skin/SkinBitmap.h"

namespace MFC_Controls {

class TreeItemImage {
public:
    virtual ~TreeItemImage() = default;
    // Draws with the top-left corner at (x, y) over the background colour.
    virtual void Draw(gdi::DeviceContext& dc, int x, int y, const wxColour& background) const = 0;
    virtual wxSize GetSize() const = 0;
};

// A bitmap whose white pixels are left out.
class TreeItemBitmap : public TreeItemImage {
public:
    TreeItemBitmap(int id, const wxBitmap& bitmap);

    int GetId() const { return id_; }
    void Draw(gdi::DeviceContext& dc, int x, int y, const wxColour& background) const override;
    wxSize GetSize() const override { return {picture_.GetWidth(), picture_.GetHeight()}; }

private:
    int id_;
    SkinBitmap picture_;
};

class TreeItemData {
public:
    // An invalid text colour is the default one.
    wxColour textColor;
    wxColour backgroundColor{255, 255, 255};
    bool bold = false;
    bool italic = false;
    bool hotTrack = true;
    int indent = 8;
    int nextPictureId = 1;
    std::list<std::unique_ptr<TreeItemBitmap>> leftPictures;
    std::list<std::unique_ptr<TreeItemBitmap>> rightPictures;
};

// In client coordinates; the right end counts from the row's left edge at horizontal scroll
// position 0.
struct TreeItemPositionInfo {
    wxRect label;
    wxRect button;
    wxRect leftPictures;
    wxRect rightPictures;
    int rightEnd = 0;
};

}  // namespace MFC_Controls
