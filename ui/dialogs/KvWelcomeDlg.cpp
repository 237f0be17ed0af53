/*
 * Fills a book list and a section cascade from the catalogue and stores the choice on OK.
 * SetCatalogue must come before the dialog is initialised, since OnInitDialog fills both lists
 * from it. FillSections and SelectSection run in that order, at the start and at a change of book,
 * because the selection is an index into the leaves_ that FillSections builds.
 */
#include "ui/dialogs/KvWelcomeDlg.h"

#include <wx/choice.h>
#include <wx/statbmp.h>

#include "book/Archive.h"
#include "book/Book.h"
#include "book/Preferences_for_windows.h"
#include "support/core/Ascii.h"
#include "ui/controls/UiResources.h"
#include "ui/controls/lists/KvCascadeCB.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/SectionChoices.h"

namespace {

constexpr int kTemplate = 393;
constexpr int kPicture = 1131;
constexpr int kPictureBitmap = 159;
constexpr int kBooks = 1103;
constexpr int kSections = 1050;
constexpr int kMagnifierDefault = 203;

}  // namespace

KvWelcomeDlg::KvWelcomeDlg(wxWindow* parent) : KvSkinDlg(kTemplate, parent) {
    Bind(
        wxEVT_CHOICE, [this](wxCommandEvent&) { OnBookChange(); }, kBooks);
}

wxChoice* KvWelcomeDlg::GetBookList() const { return dynamic_cast<wxChoice*>(Control(kBooks)); }

MFC_Controls::KvCascadeCB* KvWelcomeDlg::GetSectionList() const {
    return dynamic_cast<MFC_Controls::KvCascadeCB*>(Control(kSections));
}

void KvWelcomeDlg::OnInitDialog() {
    // The template's placeholder is swapped for a real cascade before the base class initialises
    // the dialog; a cascade already in place is left alone.
    if (wxWindow* placeholder = Control(kSections); placeholder && !GetSectionList()) {
        MFC_Controls::KvCascadeCB::ReplacePlaceholder(*placeholder);
    }
    KvSkinDlg::OnInitDialog();
    wxChoice* books = GetBookList();
    if (!catalogue_ || !books || catalogue_->GetBookCount() == 0) return;
    const std::vector<std::string> names = SectionChoices::BookNames(*catalogue_);
    for (const std::string& name : names) books->Append(wxString::FromUTF8(name));
    Kv::Book* book = catalogue_->GetDefaultBook();
    if (!book) book = catalogue_->GetBook(0);
    // The SetSelection below sends no choice event, so the sections are filled here directly
    // rather than through OnBookChange.
    FillSections(*book);
    const std::string name = book->GetTitle().empty() ? book->GetName() : book->GetTitle();
    // The book is found again by its title, or by its name when it has no title; without a match
    // entry 0 is selected.
    books->SetSelection(
        static_cast<int>(SectionChoices::FirstBeginningWith(names, name).value_or(0)));
    SelectSection(*book);
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(Control(kPicture))) {
        picture->SetBitmap(UiResources::LoadBitmap(kPictureBitmap));
    }
}

void KvWelcomeDlg::FillSections(Kv::Book& book) {
    items_ = SectionChoices::ItemsOf(book);
    leaves_ = SectionChoices::LeavesOf(items_);
    if (MFC_Controls::KvCascadeCB* sections = GetSectionList()) {
        SectionChoices::FillCascade(*sections, items_);
    }
}

void KvWelcomeDlg::SelectSection(Kv::Book& book) {
    MFC_Controls::KvCascadeCB* sections = GetSectionList();
    if (!sections || leaves_.empty()) return;
    Kv::SectionGroup* section = book.GetDefaultSection();
    const std::string name = section ? section->GetName() : std::string();
    sections->SetCurSel(static_cast<int>(SectionChoices::Choose(leaves_, name)));
}

void KvWelcomeDlg::OnBookChange() {
    const int index = GetBookList()->GetSelection();
    if (!catalogue_ || index < 0) return;
    // The list's index is used as the catalogue's book index, so the entries must stay in
    // catalogue order.
    Kv::Book& book = *catalogue_->GetBook(static_cast<std::size_t>(index));
    FillSections(book);
    SelectSection(book);
}

void KvWelcomeDlg::OnButton(int id) {
    if (id == IDOK) return OnOK();
    KvSkinDlg::OnButton(id);
}

void KvWelcomeDlg::OnOK() {
    DialogHost& app = DialogHost::Get();
    kvwin::Preferences_for_windows& preferences = app.GetPreferences();
    if (catalogue_) {
        SectionChoices::StoreChoice(preferences, *catalogue_, GetBookList()->GetSelection(),
                                    leaves_, GetSectionList()->GetCurSel());
    }
    // The comparison is made in upper case, so "on" and "On" count as well.
    preferences.SetMagnifierState(v5r::AsciiUpperCopy(app.LoadString(kMagnifierDefault)) == "ON");
    // Saving comes last, so that the book, section and magnifier settings are all set before the
    // profile is written.
    if (catalogue_) preferences.Save(catalogue_->GetPath());
    if (IsModal()) EndModal(IDOK);
}
