// KvView: the book's cover picture on the logo button, fitted into the skin's logo.
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <filesystem>

#include "book/Book.h"
#include "book/sections/BookImages.h"
#include "book/sections/Image.h"
#include "platform/shell/TempFiles.h"
#include "support/streams/Log.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/skin/SkinButtonCtrl.h"
#include "ui/view/KvView.h"

namespace {

constexpr int kBackground = 178;

// The cover as a picture: a GIF or BMP as it is, a one-page PDF rendered; not OK when there
// is none or it cannot be read.
wxImage CoverPicture(Kv::Image& cover) {
    wxLogNull quiet;
    if (cover.GetKind() != Kv::Image::kPdfCover) {
        return wxImage(wxString::FromUTF8(cover.GetSourceFile()), wxBITMAP_TYPE_ANY);
    }
    const std::filesystem::path file =
        platform::shell::CreateUniqueFile(platform::shell::ProcessTempFolder(), "cover", ".jpg");
    cover.ExportAsJpeg(file.string());
    wxImage picture(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_JPEG);
    std::filesystem::remove(file);
    return picture;
}

// The picture scaled to fit the size, centred on the view's background.
wxImage Fitted(const wxImage& picture, const wxSize& size) {
    const double scale = std::min(static_cast<double>(size.GetWidth()) / picture.GetWidth(),
                                  static_cast<double>(size.GetHeight()) / picture.GetHeight());
    const int width = std::max(static_cast<int>(picture.GetWidth() * scale), 1);
    const int height = std::max(static_cast<int>(picture.GetHeight() * scale), 1);
    wxImage fitted(size.GetWidth(), size.GetHeight());
    const wxColour back = UiResources::LoadColor(kBackground);
    fitted.SetRGB(wxRect(size), back.Red(), back.Green(), back.Blue());
    fitted.Paste(picture.Scale(width, height, wxIMAGE_QUALITY_HIGH), (size.GetWidth() - width) / 2,
                 (size.GetHeight() - height) / 2);
    return fitted;
}

}  // namespace

bool KvView::ShowCoverOnLogo(MFC_Controls::SkinButtonCtrl& logo) {
    const std::shared_ptr<Kv::BookImages> images = book_ ? book_->GetImages() : nullptr;
    if (!images || !images->cover) return false;
    const wxSize size = logo.GetBitmapSize();
    if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return false;
    try {
        const wxImage picture = CoverPicture(*images->cover);
        if (!picture.IsOk()) return false;
        const std::filesystem::path file =
            platform::shell::CreateUniqueFile(platform::shell::ProcessTempFolder(), "logo", ".png");
        const bool saved =
            Fitted(picture, size).SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
        if (saved) logo.SetBitmapFiles(file.string(), "", file.string(), "", "", "");
        std::filesystem::remove(file);
        return saved;
    } catch (const std::exception& error) {
        v5r::Log(std::string("The book's cover could not be drawn on the logo: ") + error.what());
        return false;
    }
}
