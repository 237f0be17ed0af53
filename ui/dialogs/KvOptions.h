#pragma once
// The "Options" dialog of the main view: the default book and section of the current
// catalogue, the defaults of the magnifier window and the default page zoom. On OK they become
// the preferences and are saved in the profile. It is a plain dialog, not a skinned one.
//
// The section list offers one entry per top-level section or section group of the book (see
// SectionChoices); a group stands for its first section.

#include <wx/dialog.h>

#include <optional>
#include <string>
#include <vector>

class wxCheckBox;
class wxChoice;
namespace MFC_Controls {
class KvCascadeCB;
}
class wxSlider;
class wxStaticText;
namespace Kv {
class Archive;
class Book;
}  // namespace Kv

class KvOptions : public wxDialog {
public:
    // What the main view holds of these settings; the dialog reads them and, on OK, changes
    // the flags.
    struct ViewSettings {
        int magnifierSize = 18;
        bool magnifierAlwaysOn = false;
        bool magnifierOn = false;
        bool saveWindow = false;
    };

    KvOptions(wxWindow* parent, Kv::Archive& catalogue, ViewSettings& view);

    // The magnifier font size chosen (one of 18, 22, 26, 30, 34); the caller reads it after OK.
    int GetChosenSize() const { return chosenSize_; }

    // The size of a slider position 0 to 4, and the position of a size.
    static std::optional<int> SizeAt(int position);
    static std::optional<int> PositionOf(int size);

    wxChoice* GetBookList() const;
    MFC_Controls::KvCascadeCB* GetSectionList() const;
    wxChoice* GetZoomList() const;
    wxSlider* GetSlider() const;
    wxCheckBox* GetAlwaysOnBox() const;
    wxStaticText* GetSample() const;
    const std::vector<std::string>& GetSectionItems() const { return items_; }

private:
    void OnInitDialog();
    void FillBooks();
    void FillSections(Kv::Book& book);
    void HideMagnifier();
    void PlaceButtons();
    void FillZoom();
    void OnBookChange();
    void OnHScroll();
    void SetSampleFont(int size);
    void OnOK();
    wxWindow* Control(int id) const { return FindWindow(id); }

    Kv::Archive& catalogue_;
    ViewSettings& view_;
    std::vector<std::string> items_;
    std::vector<std::string> leaves_;
    int chosenSize_ = 18;
};
