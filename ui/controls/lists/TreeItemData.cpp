/*
 * Keeps a picture with its id and draws it at its own size, masked over the background colour the
 * caller gives.
 */
#include "ui/controls/lists/TreeItemData.h"

namespace MFC_Controls {

TreeItemBitmap::TreeItemBitmap(int id, const wxBitmap& bitmap) : id_(id), picture_(bitmap) {}

void TreeItemBitmap::Draw(gdi::DeviceContext& dc, int x, int y, const wxColour& background) const {
    const gdi::RectL rect{x, y, x + picture_.GetWidth(), y + picture_.GetHeight()};
    picture_.MaskedOver(picture_, background).Draw(dc, rect, DrawMode::kPlain);
}

}  // namespace MFC_Controls
