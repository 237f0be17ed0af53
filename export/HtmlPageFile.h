#pragma once
// The text of the HTML edition's files: the page file assembled from its style and body parts,
// the display-ad pop-up page, the style sheet, the two scripts and the transparent GIF. The
// pages build their markup in the browser with document.write, positions and sizes in pixels
// of the main zoom times the variable scale, image folders by the variable zoom, so one page
// file serves every zoom. Every text from the book that goes into them is escaped for the
// language it lands in by the caller (webtext).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class HtmlPageFile {
public:
    struct Values {
        bool publish = true;
        // The page box (of a spread, the spread's) in whole pixels of the main zoom.
        std::int32_t width = 0;
        std::int32_t height = 0;
        // Pixel width of the page (of a spread, its left page) and of the whole box.
        double pageWidth = 0;
        double boxWidth = 0;
        // Each zoom divided by the main zoom.
        std::vector<double> ratios;
        std::int32_t largest = 0;
        // The zoom index a preview page opens at when no "zoom" is asked for: the main zoom's,
        // whose pictures every page has.
        std::int32_t main = 0;
        // Plain text; escaped here.
        std::string title;
    };

    // The opening lines of the style part.
    static std::string StyleHead(bool publish);
    static std::string BackgroundStyle();
    static std::string PieceStyle(const std::string& spanId, double x, double y);
    static std::string BodyHead();
    // The background image's file name is a name of the program's own ("bkg.gif").
    static std::string BackgroundBody(const std::string& file);
    static std::string PieceBody(const std::string& spanId, const std::string& file, double width,
                                 double height);
    static std::string BodyEnd(bool publish);
    static std::string Page(const Values& values, std::string_view style, std::string_view body);

    struct Popup {
        bool publish = true;
        std::string image;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::uint8_t red = 255, green = 255, blue = 255;
        std::vector<std::string> linkStyles;
        std::vector<std::string> linkBodies;
    };
    static std::string DisplayAdPage(const Popup& popup);

    static std::string SkinCss();
    static std::string SkinJs();
    static std::string PageJs();
    // The mark of the web that lets a saved page run its scripts in the internet zone.
    static std::string MarkOfTheWeb();
};
