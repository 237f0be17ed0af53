#pragma once
// The link elements of a Flash 1.x or 2.x wrapper page: one transparent element per link of
// the page, laid over the movie, whose class, tooltip and target tell the page's scripts what
// kind of link it is. Each element is one document.write statement of the link layer.

#include <cstdint>
#include <string>

#include "support/core/Rect.h"

class PdfDevice;
class PdfDocument;
class PdfLink;
class PdfPage;

class FlashLinkElement {
public:
    struct Context {
        PdfDocument& document;
        // The page being exported, and the device attached to it at the export zoom.
        PdfPage& page;
        PdfDevice& mapping;
        // 1 or 2: the generation of the page files and link elements.
        std::int32_t version = 1;
        double zoom = 1;
        bool publish = true;
        // The page is a spread: links into the section name spread pages.
        bool spread = false;
        // ".asp" or ".htm", of the page files.
        std::string pageExtension;
        // Receives "Link with no destination encountered" and the left-out addresses.
        PdfDevice& log;
    };

    explicit FlashLinkElement(const Context& context) : c_(context) {}

    // The element of link i of the attached page, empty when the link gets none.
    std::string LinkElement(std::int32_t linkIndex, const v5r::Rect& pageArea);
    // The position attribute, empty when the link's device rectangle misses the page area.
    std::string LinkPosition(std::int32_t linkIndex, const v5r::Rect& pageArea);

private:
    struct Ad {
        std::string file;
        v5r::Rect page;
        v5r::Rect ad;
    };

    std::string OutsideLink(PdfLink& link, std::int32_t id, const std::string& position,
                            const v5r::Rect& r);
    std::string BookLink(PdfLink& link, std::int32_t target, std::int32_t id,
                         const std::string& position, const v5r::Rect& r);
    Ad DisplayAdTarget(std::int32_t target, v5r::Point point);
    // The size terms and closing of every element.
    std::string Tail(std::int32_t id, const std::string& position, const v5r::Rect& r) const;
    std::string MouseHandlers(const std::string& className) const;
    v5r::Rect DeviceRect(std::int32_t linkIndex);

    Context c_;
};
