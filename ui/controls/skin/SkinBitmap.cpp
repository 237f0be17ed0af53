/*
 * Keeps a control's picture as raw pixels and draws it plain, stretched or tiled, and turns a mask
 * picture into a region. The constructor converts a toolkit bitmap once; after that drawing,
 * masking and pixel lookup work on the same rows of bytes. White in a mask means outside the
 * shape, both for MaskedOver and for the runs that build the region.
 */
#include "ui/controls/skin/SkinBitmap.h"

#include <wx/image.h>

#include <algorithm>

#include "platform/gdi/DibTransfer.h"
#include "ui/controls/UiResources.h"

namespace MFC_Controls {

SkinBitmap::SkinBitmap(const wxBitmap& bitmap) {
    if (!bitmap.IsOk()) return;
    const wxImage image = bitmap.ConvertToImage();
    width_ = image.GetWidth();
    height_ = image.GetHeight();
    header_.width = width_;
    // A negative height marks the rows as stored from the top down, which is what lets row y start
    // at stride * y throughout this class.
    header_.height = -height_;
    header_.bitCount = 24;
    // Rows of such a bitmap are padded to a multiple of four bytes: 5 pixels take 15 bytes and a
    // stride of 16. Offsets must therefore use the stride, not width * 3.
    const std::size_t stride = gdi::DibStride(width_, 24);
    bits_.assign(stride * static_cast<std::size_t>(height_), 0);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = bits_.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width_; ++x) {
            // The format stores blue first, then green, then red; GetPixel reads them back in the
            // same order.
            row[x * 3] = image.GetBlue(x, y);
            row[x * 3 + 1] = image.GetGreen(x, y);
            row[x * 3 + 2] = image.GetRed(x, y);
        }
    }
}

// There is no range check, so the caller must keep x and y inside the bitmap.
wxColour SkinBitmap::GetPixel(int x, int y) const {
    const std::size_t stride = gdi::DibStride(width_, 24);
    const std::uint8_t* pixel = bits_.data() + stride * static_cast<std::size_t>(y) + x * 3;
    return wxColour(pixel[2], pixel[1], pixel[0]);
}

SkinBitmap SkinBitmap::MaskedOver(const SkinBitmap& mask, const wxColour& background) const {
    SkinBitmap result = *this;
    const std::size_t stride = gdi::DibStride(width_, 24);
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = result.bits_.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width_; ++x) {
            // Pixels beyond a smaller mask count as white and take the background colour. Inside
            // it only exact white does; black and all other shades keep the picture.
            const bool inMask = x < mask.width_ && y < mask.height_;
            if (inMask && mask.GetPixel(x, y) != *wxWHITE) continue;
            row[x * 3] = background.Blue();
            row[x * 3 + 1] = background.Green();
            row[x * 3 + 2] = background.Red();
        }
    }
    return result;
}

void SkinBitmap::Copy(gdi::DeviceContext& dc, int x, int y, int width, int height, int srcWidth,
                      int srcHeight) const {
    gdi::StretchDIBits(dc, x, y, width, height, 0, 0, srcWidth, srcHeight, bits_.data(), header_,
                       gdi::kDibRgbColors, gdi::kSrcCopy);
}

void SkinBitmap::Draw(gdi::DeviceContext& dc, const gdi::RectL& rect, DrawMode mode) const {
    // Besides skipping an empty picture, this keeps the tiling loops below from stepping by zero.
    if (!IsOk()) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (mode == DrawMode::kStretched) {
        Copy(dc, rect.left, rect.top, width, height, width_, height_);
        return;
    }
    if (mode == DrawMode::kPlain) {
        // Source and target get the same size, so nothing is scaled: an 80 by 30 picture in a
        // rectangle of 100 by 20 is copied as 80 by 20, and the remaining 20 columns stay
        // untouched.
        const int w = std::min(width, width_);
        const int h = std::min(height, height_);
        Copy(dc, rect.left, rect.top, w, h, w, h);
        return;
    }
    for (int y = rect.top; y < rect.bottom; y += height_) {
        for (int x = rect.left; x < rect.right; x += width_) {
            // The last tile is cut at the edge: a width of 100 with a picture 40 wide gives pieces
            // of 40, 40 and 20.
            const int w = std::min(width_, rect.right - x);
            const int h = std::min(height_, rect.bottom - y);
            Copy(dc, x, y, w, h, w, h);
        }
    }
}

SkinBitmap LoadSkinBitmap(int id) {
    return id ? SkinBitmap(UiResources::LoadBitmap(id)) : SkinBitmap();
}

// In a row 6 wide with pixels 1, 2 and 5 not white, the white pixel 3 closes a run at 1 of width
// 2, and the run at 5 of width 1 is closed after the inner loop because no white pixel follows it.
std::vector<wxRect> MaskRuns(const SkinBitmap& mask) {
    std::vector<wxRect> runs;
    for (int y = mask.GetHeight() - 1; y >= 0; --y) {
        int start = -1;
        for (int x = 0; x < mask.GetWidth(); ++x) {
            const bool transparent = mask.GetPixel(x, y) == *wxWHITE;
            if (start < 0 && !transparent) start = x;
            if (start >= 0 && transparent) {
                runs.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
        if (start >= 0) runs.emplace_back(start, y, mask.GetWidth() - start, 1);
    }
    return runs;
}

// A mask that is white all over gives an empty region, which SkinButtonBase::InShape takes as no
// shape at all.
wxRegion RegionFromMask(const SkinBitmap& mask) {
    wxRegion region;
    for (const wxRect& run : MaskRuns(mask)) region.Union(run);
    return region;
}

}  // namespace MFC_Controls
