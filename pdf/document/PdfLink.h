#pragma once
// One link annotation, action or destination of a document, interpreted on first use: its kind
// (go to a page, go to another file, open a URI, launch a file, nothing), its target and its
// rectangles on the page and on the device.
//
// A link made from an object of the document borrows it (tagged to stay loaded while the
// document is open); a link made from text owns the value it parsed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/document/PdfFileSpec.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/Rect.h"

class PdfDirectObj;
class PdfDocument;

class PdfLink {
public:
    enum ActionType : std::int32_t { kGoTo = 25, kGoToR = 26, kURI = 27, kLaunch = 28, kNone = 29 };
    enum DestKind : std::int32_t {
        kXYZ = 30,
        kFit = 31,
        kFitH = 32,
        kFitV = 33,
        kFitR = 34,
        kFitB = 35,
        kFitBH = 36,
        kFitBV = 37,
    };

    PdfLink();
    explicit PdfLink(PdfDirectObj* object);
    explicit PdfLink(std::string_view text);
    PdfLink(const PdfLink& other);
    PdfLink& operator=(const PdfLink& other);
    ~PdfLink();

    std::int32_t GetActionType();
    const std::string& GetURI();
    const PdfFileSpec& GetFileSpec();
    PdfDirectObj* GetDestObject();
    std::int32_t GetDestKind();
    double GetDestZoom();
    const v5r::Rect& GetDestRect();
    // An integer destination page itself; a page reference's index in the document; else 0.
    std::int32_t GetDestPageNumber();
    // The page index of a go-to destination in this document with the destination rectangle;
    // false when the destination names no page of the document.
    bool GetDestPageIndex(std::int32_t& pageIndex, v5r::Rect& rect);

    const v5r::Rect& GetRect() const { return rect_; }
    const v5r::Rect& GetDeviceRect() const { return deviceRect_; }
    void UpdateDeviceRect(const PdfMatrix& matrix) { deviceRect_ = matrix.TransformRect(rect_); }
    PdfDirectObj* GetObject() const { return object_; }
    // The document the link object belongs to; null for a link made from text.
    PdfDocument* GetDocument() const;

    // True when an array, or when none of /Rect, /A, /D, /F and /Dest is a reference to an
    // object not loaded yet.
    static bool IsLinkAvail(PdfDirectObj* object);

private:
    void ReadRect();
    void Parse();
    void ParseAction(PdfDirectObj* action);
    void ParseDestination(PdfDirectObj* destination);
    void SetURI(const std::string& text);

    PdfDirectObj* object_ = nullptr;
    std::unique_ptr<PdfDirectObj> owned_;
    v5r::Rect rect_;
    v5r::Rect deviceRect_;
    bool parsed_ = false;
    std::int32_t kind_ = kNone;
    std::string uri_;
    PdfFileSpec fileSpec_;
    PdfDirectObj* destPage_ = nullptr;
    std::int32_t destKind_ = 0;
    double zoom_ = 0;
    v5r::Rect destRect_;
};
