/*
 * Carries out the image clean-up and the double-truck tagging, which the idle step starts, and
 * keeps the overlays and the logging range in step with the production flags. Clean-up reads the
 * production file line by line, turns the view to each named page, asks about the area and notes
 * failures in an error log. Tagging opens the section's PDF a second time, looks for spreads whose
 * two pages hold near full-page ads, and saves after each spread the user confirms. A run returns
 * its failure as text, and its caller switches production mode off before it shows the closing
 * message.
 */
#include "ui/view/ViewProduction.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include "book/sections/Document.h"
#include "book/sections/PdfDocumentProxy.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/document/PdfBackupCopy.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/FileFault.h"
#include "support/core/V5R_Exception.h"
#include "ui/controls/page/PageCtrl.h"
#include "ui/controls/page/PdfCtrl.h"
#include "ui/view/KvView.h"
#include "ui/view/ProductionModes.h"

namespace {

constexpr std::size_t kLongestLine = 2048;
constexpr const char* kModeOff = "\nProduction Mode has been turned off.";
constexpr const char* kDisplayAd = "** DISPLAY AD **";
constexpr const char* kNotRepaired = "Could not repair image - Page: ";

// Empty fields between two bars are kept, but a bar at the end adds none: "3|RAS|" gives two
// fields and "3||RAS" three. An empty line gives no field at all, which the caller has to check
// before it reads the first.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) fields.push_back(field);
    return fields;
}

// The page index a production line's first field gives, a decimal number truncated to an
// integer; nothing when it is none a page index holds ("1e10").
std::optional<std::int32_t> PageIndexOf(const std::string& field) {
    const double value = std::strtod(field.c_str(), nullptr);
    // Written as a negated test so that NaN fails it too. The largest 32-bit value is shut out as
    // well, so the page + 1 of the log cannot overflow; "12.9" gives 12 and "-1" nothing.
    if (!(value >= 0 && value < std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// The page a line names as the error log gives pages, from 1; the field as written when it
// names no page index.
std::string LoggedPage(const std::string& field, std::optional<std::int32_t> page) {
    // Index 4 is logged as "5", while a field such as "1e10" is logged unchanged.
    return page ? std::to_string(*page + 1) : field;
}

bool Ask(wxWindow* parent, const char* question) {
    return wxMessageBox(wxString::FromUTF8(question), wxS("Varolis"), wxYES_NO | wxICON_QUESTION,
                        parent) == wxYES;
}

void Warn(wxWindow* parent, const std::string& text) {
    wxMessageBox(wxString::FromUTF8(text), wxS("Varolis"), wxOK | wxICON_WARNING, parent);
}

// The display-ad beads of a page that cover more than three quarters of it.
std::vector<v5r::Rect> FullPageAds(PdfPage& page) {
    const v5r::Rect box = page.GetPageRect();
    std::vector<v5r::Rect> ads;
    for (std::int32_t i = 0; i < page.GetBeadCount(); ++i) {
        PdfBead* bead = page.GetBead(i);
        if (!bead) continue;
        std::string title;
        bead->GetArticleTitle(title, false);
        const v5r::Rect& r = bead->GetRect();
        // The limit itself is not enough: on a 600 by 800 page an ad must cover more than 360000,
        // so 600 by 600 is left out and 600 by 601 is taken.
        if (title == kDisplayAd && r.width * r.height > 0.75 * box.width * box.height)
            ads.push_back(r);
    }
    return ads;
}

// The note is a square of 20 units whose upper edge lies at top, as y grows upward on a page: x 36
// and top 756 give a square from y 736 to 756.
PdfNewAnnotation Note(const char* title, double x, double top) {
    PdfNewAnnotation note;
    note.subtype = "Text";
    note.rect = v5r::Rect(x, top - 20, 20, 20);
    note.title = title;
    return note;
}

}  // namespace

void ViewProduction::RunIdle() {
    ProductionModes& modes = app_.Production();
    // The flag is tested before the modes because the mode stays on until the run has ended, so an
    // idle step from one of its dialogs would otherwise start it again.
    if (running_ || !modes.Get(ProductionModes::kTools)) return;
    if (modes.Get(ProductionModes::kMode6)) {
        running_ = true;
        // Copied before the mode is switched off, since the path is still needed for the status
        // line afterwards.
        const std::string file = modes.logPath;
        const std::string failure = CleanUpImages(file);
        app_.SetProductionMode(-1, nullptr);
        Warn(&view_, (failure.empty() ? "Image Cleanup Complete!" : failure) + kModeOff);
        // Only a run without a failure text gets the status line. It is appended, so the
        // production lines stay; CleanUpImages has closed its own stream by then.
        if (failure.empty()) std::ofstream(file, std::ios::app | std::ios::binary) << "COMPLETE\n";
        view_.UpdateControlStates();
        running_ = false;
    } else if (modes.Get(ProductionModes::kMode3)) {
        running_ = true;
        // The spreads are tagged as facing pages pair them.
        if (Kv::Document* document = view_.GetSectionDocument()) document->SetSpreadMode(1);
        const std::string failure = TagDoubleTrucks();
        app_.SetProductionMode(-1, nullptr);
        Warn(&view_, (failure.empty() ? "Double Truck Tagging Complete!" : failure) + kModeOff);
        running_ = false;
    }
}

void ViewProduction::ApplyOverlays() {
    // The render flags of the overlays: without text for overlay B, without images for A.
    constexpr std::uint16_t kOverlayBFlag = 1;
    constexpr std::uint16_t kOverlayAFlag = 2;
    const ProductionModes& modes = app_.Production();
    std::uint16_t flags = 0;
    if (modes.Get(ProductionModes::kTools)) {
        if (modes.Get(ProductionModes::kOverlayB)) flags |= kOverlayBFlag;
        if (modes.Get(ProductionModes::kOverlayA)) flags |= kOverlayAFlag;
    }
    // The flags are set even when they are 0, which is how overlays drawn earlier are taken away.
    // With both overlays on the value is 3.
    view_.GetPageControl()->SetOverlayFlags(flags);
}

void ViewProduction::EndLogging(std::int32_t page) {
    ProductionModes& modes = app_.Production();
    const bool links = modes.Get(ProductionModes::kMode4);
    if (!modes.Get(ProductionModes::kTools) || !(links || modes.Get(ProductionModes::kMode5)))
        return;
    // The last page of the range still counts as reached: with a total of 10, page 10 is recorded
    // and page 11 ends the logging.
    if (page <= modes.total) {
        modes.done = page;
        return;
    }
    // Taken before the mode is switched off, as the status line is written after it. The kind of
    // logging was read into links above for the same reason.
    const std::string log = modes.logPath;
    app_.SetProductionMode(-1, nullptr);
    Warn(&view_, links ? "You have completed the URL logging for the specifed page "
                         "range.\nProduction Mode has "
                         "been turned off."
                       : "You have completed the Rasterize logging for the specifed page "
                         "range.\nProduction Mode "
                         "has been turned off.");
    view_.GetCurrentPageControl()->Refresh(false);
    if (!log.empty()) std::ofstream(log, std::ios::app | std::ios::binary) << "COMPLETE\n";
    if (!links) view_.UpdateControlStates();
}

std::string ViewProduction::CleanUpImages(const std::string& productionFile) {
    if (productionFile.empty()) return "No production file was given, so no image was cleaned up.";
    std::ifstream in(productionFile, std::ios::binary);
    if (!in.is_open()) {
        return "The production file " + productionFile +
               " could not be read, so no image was cleaned up.";
    }
    // The error log lies beside the production file, which the application keeps inside the
    // book's folder. Without it the areas left unrepaired would go unrecorded: nothing runs.
    const std::string errorPath = ProductionModes::SiblingOf(productionFile, ".err");
    std::ofstream errors;
    // Opening truncates, so the log lists only the areas of this run. An empty path leaves the
    // stream closed and is caught by the same test as a file that cannot be opened.
    if (!errorPath.empty()) errors.open(errorPath, std::ios::trunc | std::ios::binary);
    if (!errors.is_open()) {
        const std::string named =
            errorPath.empty() ? "of the production file " + productionFile : errorPath;
        return "The error file " + named + " cannot be written, so no image was cleaned up.";
    }
    for (std::string line; std::getline(in, line);) {
        // The rest of an overlong line is dropped, not read as a further line, because getline has
        // already taken it whole.
        if (line.size() > kLongestLine) line.resize(kLongestLine);
        const std::vector<std::string> fields = Fields(line);
        // Lines that do not start with a digit are passed over, such as the "COMPLETE" an earlier
        // run appended. The cast matters: isdigit is undefined for a negative char.
        if (fields.empty() || fields[0].empty() ||
            !std::isdigit(static_cast<unsigned char>(fields[0][0])))
            continue;
        // Six fields are required because CleanUpArea reads fields 2 to 5 without checking. A
        // numbered line of another kind still turns the view to its page, but asks nothing and
        // logs nothing.
        const bool rasterize = fields.size() >= 6 && fields[1] == "RAS";
        const std::optional<std::int32_t> page = PageIndexOf(fields[0]);
        // An area is never rasterized on another page than the one its line names.
        if (!page || !ShowsPage(*page)) {
            if (rasterize) errors << kNotRepaired << LoggedPage(fields[0], page) << "\n";
            continue;
        }
        if (rasterize) CleanUpArea(fields, *page, errors);
    }
    // Closed before the test, because buffered text may only fail to reach the disk when it is
    // flushed here.
    errors.close();
    if (errors.fail()) {
        return "The error file " + errorPath +
               " could not be written whole: it may not list every image that was not repaired.";
    }
    return {};
}

bool ViewProduction::ShowsPage(std::int32_t page) {
    // SetPage may leave the view where it was, so the live page is compared afterwards instead of
    // taking the turn for granted.
    if (page != view_.GetHistory().Live().pageIndex) view_.SetPage(page);
    return view_.GetHistory().Live().pageIndex == page;
}

void ViewProduction::CleanUpArea(const std::vector<std::string>& fields, std::int32_t page,
                                 std::ostream& errors) {
    const auto number = [&](int i) {
        return static_cast<float>(std::strtod(fields[i].c_str(), nullptr));
    };
    // Fields 2 to 5 are two opposite corners, turned into an origin and a size: 10, 20, 110 and 70
    // give x 10, y 20, width 100 and height 50.
    const v5r::Rect rect(number(2), number(3), number(4) - number(2), number(5) - number(3));
    v5r::Rect client = view_.GetPageControl()->PageToDeviceRect(rect);
    // The conversion to device coordinates can flip an axis, and wxRect needs a positive width and
    // height.
    client.Normalize();
    const wxRect area(static_cast<int>(client.x), static_cast<int>(client.y),
                      static_cast<int>(client.width), static_cast<int>(client.height));
    view_.GetPageControl()->AddHighlightRect(rect, 0x0000FF, "");
    // The repaint reaches 12 pixels past each side, so a 100 by 50 area repaints 124 by 74 and the
    // outline is drawn, and later removed, whole.
    view_.GetPageControl()->RefreshRect(wxRect(area).Inflate(12), false);
    const bool yes = Ask(&view_, "Do you wish to rasterize selection?");
    view_.GetPageControl()->ClearHighlights();
    view_.GetPageControl()->RefreshRect(wxRect(area).Inflate(12), false);
    // An area the user declines is not a failure and gets no line in the error log.
    if (!yes) return;
    wxBusyCursor wait;
    const bool done = view_.GetPageControl()->RasterizeInPlace(area);
    // The second question is put only when rasterizing succeeded; a failure is logged without
    // asking.
    if (!done || !Ask(&view_, "Did this fix the image?"))
        errors << kNotRepaired << page + 1 << "\n";
}

// Notes "LEFT" and "RIGHT" on the two ads of a spread, and the pages cropped to them when
// the user wants it.
void ViewProduction::TagSpread(PdfPage& left, const v5r::Rect& leftAd, PdfPage& right,
                               const v5r::Rect& rightAd) {
    left.AddAnnotation(Note("LEFT", leftAd.x, leftAd.y + leftAd.height));
    // Asked at the first spread tagged, and the answer is kept in the member for those that
    // follow.
    if (cropAnswer_ == 0)
        cropAnswer_ = Ask(&view_, "Do you want to crop out the space between pages?") ? 1 : 2;
    if (cropAnswer_ == 1) {
        const v5r::Rect box = left.GetPageRect();
        // Cuts what lies right of the left ad: with a box from 0 to 612 and an ad from 36 to 596,
        // the crop box is 596 wide. The right page is cut the same way from its ad's left edge.
        left.SetCropBox(box.x, box.y, leftAd.x + leftAd.width - box.x, box.height);
    }
    right.AddAnnotation(Note("RIGHT", rightAd.x + rightAd.width - 20, rightAd.y + rightAd.height));
    if (cropAnswer_ == 1) {
        const v5r::Rect box = right.GetPageRect();
        right.SetCropBox(rightAd.x, box.y, box.x + box.width - rightAd.x, box.height);
    }
}

std::string ViewProduction::TagDoubleTrucks() {
    // The section's file, whatever shows: the program starts on the book's cover.
    auto* proxy = dynamic_cast<Kv::PdfDocumentProxy*>(view_.GetSectionDocument());
    PdfDocument* section = proxy ? proxy->GetPdfDocument().get() : nullptr;
    if (!section) return "The section has no PDF file, so no double truck was tagged.";
    const std::string path = section->GetPath();
    if (section->IsUrl()) {
        return "This book was opened from a web address, so its PDF files cannot be changed.";
    }
    // A document of its own is changed and saved, not the one the view shows.
    PdfDocument document;
    try {
        if (!document.Init(path, true, 2)) {
            return "The PDF file " + path + " could not be opened, so no double truck was tagged.";
        }
        document.SetDoubleTruckMode('(');
        wxBusyCursor wait;
        return TagSpreads(document);
    } catch (const v5r::FileFault& fault) {
        return fault.what();
    } catch (const V5R_EXCEPTION&) {
        return v5r::FileFault::Text(path, v5r::FileFault::Kind::kDamaged);
    }
}

std::string ViewProduction::TagSpreads(PdfDocument& document) {
    // The last page is not tried as a left page, since it has none after it.
    const std::int32_t count = document.GetPageCount();
    bool backedUp = false;
    for (std::int32_t i = 0; i < count - 1; ++i) {
        if (document.IsRightPage(i)) continue;
        PdfPageUse left(document, i);
        // TagSpread leaves a "LEFT" note, so a spread tagged in an earlier run is not offered or
        // tagged twice.
        if (left.get()->CountNotes("LEFT") > 0) continue;
        const std::vector<v5r::Rect> leftAds = FullPageAds(*left.get());
        if (leftAds.empty() || !document.IsRightPage(i + 1)) continue;
        PdfPageUse right(document, i + 1);
        const std::vector<v5r::Rect> rightAds = FullPageAds(*right.get());
        bool tagged = false;
        // Each pair of left and right ads is offered until the user accepts one; tagged then ends
        // both loops, so a spread is tagged at most once.
        for (std::size_t l = 0; l < leftAds.size() && !tagged; ++l) {
            for (std::size_t r = 0; r < rightAds.size() && !tagged; ++r) {
                if (!ShowsPage(i + 1)) continue;
                if (!Ask(&view_, "Is this a DoubleTruck Ad?")) continue;
                // The copy holds the file as the publisher made it, before the first change.
                if (!backedUp && document.IsLinearized()) {
                    // Only a linearized file is copied, once a run. A failed copy ends the run
                    // before TagSpread has changed anything.
                    if (!MakePdfBackupCopy(document.GetPath())) {
                        return "The backup copy " + document.GetPath() +
                               ".bak could not be made, so the PDF was not changed.";
                    }
                    backedUp = true;
                }
                TagSpread(*left.get(), leftAds[l], *right.get(), rightAds[r]);
                // Saving after each spread keeps the earlier ones in the file if a later one
                // fails. The message counts pages from 1, so i = 1 is told as pages 2 and 3.
                if (!Saves(document)) {
                    return "The PDF file " + document.GetPath() +
                           " could not be saved, so the double truck on pages " +
                           std::to_string(i + 1) + " and " + std::to_string(i + 2) +
                           " was not tagged.";
                }
                tagged = true;
            }
        }
        // Steps over the right page just handled: after pages 1 and 2 the loop goes on at 3.
        ++i;
    }
    return {};
}

bool ViewProduction::Saves(PdfDocument& document) {
    // Caught here so that a failed save gets its own message; in TagDoubleTrucks it would be told
    // as a damaged file.
    try {
        document.Save();
        return true;
    } catch (const V5R_EXCEPTION&) {
        return false;
    }
}

void ViewProduction::AddLinkAnnotation() {
    if (MFC_Controls::PdfCtrl* pdf = view_.GetPageControl()) pdf->AddLinkAnnotation();
}

void ViewProduction::RebuildViewPanes() {
    if (ViewTabs* tabs = view_.GetTabs())
        tabs->CreateSectionShades(view_.GetHistory().Live().sectionIndex);
}

void ViewProduction::OutlinePageRectangle(const v5r::Rect& rect, std::uint32_t rgb) {
    if (MFC_Controls::PageCtrl* current = view_.GetCurrentPageControl())
        current->AddHighlightAt(rect, rgb, "", true);
}
