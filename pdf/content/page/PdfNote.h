#pragma once
// One /Text or /Square annotation of a page: its rectangle on the page and on the device, its
// title (/T), its text (/Contents), its popup and whether it opens.
//
// The production files of a book carry structured text in notes: sections, each opened by a
// marker line such as "** NAME **", "** CONTENTS **" or "** HEADING **", read back through
// GetSection. Title, contents, popup and open flag are read on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;

class PdfNote {
public:
    // Borrows the annotation dictionary, which stays loaded while the document is open.
    explicit PdfNote(PdfDirectObj* dictionary);
    // Takes the dictionary and deletes it with the note.
    explicit PdfNote(std::unique_ptr<PdfDirectObj> dictionary);
    PdfNote(const PdfNote&) = delete;
    PdfNote& operator=(const PdfNote&) = delete;
    ~PdfNote();

    PdfDirectObj* GetObject() const { return dictionary_; }
    const v5r::Rect& GetRect() const { return rect_; }
    const v5r::Rect& GetDeviceRect() const { return deviceRect_; }
    void LoadRect();
    void UpdateDeviceRect(const PdfMatrix& matrix);

    // False while /Rect, /T or /Popup is a reference whose object is not loaded yet.
    static bool IsLoadable(PdfDirectObj* dictionary);

    void Parse();
    // The title in upper case.
    const std::string& GetTitle();
    const std::string& GetContents();
    PdfNote* GetPopup();
    bool IsOpen();
    // The text of one section of the contents, opened by its marker line.
    std::string GetSection(std::string_view marker);

    // Writes /Rect as the corners of the rectangle; answers 1.
    int SetRect(double x, double y, double width, double height);
    // Writes /T as a literal string holding the text; answers 1. The parsed title is kept.
    int SetTitle(std::string_view text);

private:
    PdfDirectObj* dictionary_ = nullptr;
    std::unique_ptr<PdfDirectObj> owned_;
    v5r::Rect rect_;
    v5r::Rect deviceRect_;
    std::unique_ptr<PdfNote> popup_;
    std::string title_;
    std::string contents_;
    std::int32_t open_ = 0;
    bool parsed_ = false;
};
