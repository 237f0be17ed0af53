#pragma once
// The "Welcome" dialog shown while a catalogue opens for which no default book is stored: the
// user picks a default book and section, which are stored as the catalogue's defaults and saved
// in the profile, so that later starts open them directly.
//
// The section cascade offers the book's top-level sections and section groups, a group opening
// a level of its own (see SectionChoices).

#include <string>
#include <vector>

#include "ui/dialogs/KvSkinDlg.h"

class wxChoice;
namespace MFC_Controls {
class KvCascadeCB;
}
namespace Kv {
class Archive;
class Book;
}  // namespace Kv

class KvWelcomeDlg : public KvSkinDlg {
public:
    explicit KvWelcomeDlg(wxWindow* parent);

    // The catalogue whose books are offered; the caller keeps it.
    void SetCatalogue(Kv::Archive* catalogue) { catalogue_ = catalogue; }

    wxChoice* GetBookList() const;
    MFC_Controls::KvCascadeCB* GetSectionList() const;
    // The section items of the book shown (SectionChoices::ItemsOf).
    const std::vector<std::string>& GetSectionItems() const { return items_; }

protected:
    void OnInitDialog() override;
    void OnButton(int id) override;

private:
    void FillSections(Kv::Book& book);
    void SelectSection(Kv::Book& book);
    void OnBookChange();
    void OnOK();

    Kv::Archive* catalogue_ = nullptr;
    std::vector<std::string> items_;
    std::vector<std::string> leaves_;
};
