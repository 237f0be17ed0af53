/*
 * Keeps the path, text and link of an image and builds the HTML page that shows it. The pixel size
 * is read late: the pixel getters go through EnsureSize, which calls the virtual ReadSize of the
 * derived class, and that stores its result with SetPixelSize or withdraws the attempt with
 * ForgetSize. GetHeight and GetWidth prefer a display size and fall back to the pixel size.
 * MakeHtmlPage joins fixed markup with the colour, anchor and image, escaping the path and the
 * link each in its own way.
 */
#include "book/sections/Image.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "book/sections/LinkWrapper.h"
#include "support/core/Ascii.h"
#include "support/core/Paths.h"

namespace Kv {

namespace {

// Ends inside the open bgcolor attribute, so the colour and its closing quote must be appended
// straight after it.
constexpr const char* kHead =
    "<HTML>\n"
    "<head>\n"
    "<script language=\"JavaScript\">\n"
    "<!-- hide from JavaScript-challenged browsers\n"
    "function openWindow(url) {\n"
    "  popupWin = window.open(url,'new_page','')\n"
    "}\n"
    "// done hiding -->\n"
    "</script>\n"
    "</head>\n"
    "<body scroll=\"no\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\">\n"
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" bgcolor=\"";

// Text made safe inside an element or a quoted attribute.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A link target with blanks, and every character that could end an unquoted attribute or
// open markup, written as percent escapes. Inside quotes '=' cannot end the attribute and
// stays, so that a wrapped link keeps its query.
std::string EscapeLink(const std::string& link, bool quoted = false) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : link) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x7F up are escaped one by one, so a UTF-8 letter stored as C3 A9 becomes
        // %C3%A9. A percent sign passes unchanged, which keeps escapes already in the link from
        // being doubled.
        const bool unsafe = byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\'' || c == '<' ||
                            c == '>' || c == '`' || (c == '=' && !quoted) || c == '\\';
        if (!unsafe) {
            out += c;
            continue;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

// Compares without regard to ASCII case. A link shorter than the scheme yields a shorter prefix
// and so does not match, and an empty link is no error.
bool HasScheme(const std::string& link, const char* scheme) {
    return v5r::AsciiUpperCopy(link.substr(0, std::char_traits<char>::length(scheme))) ==
           v5r::AsciiUpperCopy(scheme);
}

bool IsAppLink(const std::string& link) { return HasScheme(link, "app:"); }

bool IsAllowedLink(const std::string& link) {
    return IsAppLink(link) || HasScheme(link, "http://") || HasScheme(link, "https://") ||
           HasScheme(link, "mailto:");
}

}  // namespace

Image::Image(std::string path, std::string text, std::int32_t kind)
    : kind_(kind), path_(std::move(path)), text_(std::move(text)) {}

// This form, with link and background, also sets noProgress_, which the derived classes pass
// negated to CopySource.
Image::Image(std::string path, std::string text, std::string link,
             std::array<std::uint8_t, 3> background, bool wrapLink, std::int32_t kind)
    : kind_(kind),
      path_(std::move(path)),
      text_(std::move(text)),
      link_(std::move(link)),
      wrapLink_(wrapLink),
      noProgress_(true),
      background_(background) {}

bool Image::Validate(std::vector<std::string>& errors) {
    std::error_code error;
    // With the error code given, a failed query returns false instead of throwing, so a path that
    // cannot be examined counts as missing.
    if (std::filesystem::exists(v5r::ResolvePathNoCase(path_), error)) return true;
    // The logo flag is asked first, so a logo is reported as one whatever its kind.
    const char* format = logo_                ? "[58] Logo image missing: %s."
                         : kind_ == kPdfCover ? "[21] Cover missing: %s."
                                              : "[56] Banner image missing: %s.";
    char buffer[1024];
    // A message longer than 1023 characters is cut off at the buffer's end, not written past it.
    std::snprintf(buffer, sizeof buffer, format, path_.c_str());
    errors.emplace_back(buffer);
    return false;
}

void Image::SetPixelSize(std::int32_t width, std::int32_t height) {
    pixelWidth_ = width;
    pixelHeight_ = height;
}

void Image::EnsureSize() {
    if (sizeRead_) return;
    // Set before the read because ReadSize may call ForgetSize to clear it again; set afterwards,
    // it would undo that and a failed read would not be retried.
    sizeRead_ = true;
    ReadSize();
}

std::int32_t Image::GetPixelHeight() {
    EnsureSize();
    return pixelHeight_;
}

std::int32_t Image::GetPixelWidth() {
    EnsureSize();
    return pixelWidth_;
}

std::int32_t Image::GetHeight() {
    const std::int32_t height = GetDisplayHeight();
    return height != -1 ? height : GetPixelHeight();
}

std::int32_t Image::GetWidth() {
    const std::int32_t width = GetDisplayWidth();
    return width != -1 ? width : GetPixelWidth();
}

std::string Image::AnchorOpening() const {
    // The app link is written without quotes, so it relies on EscapeLink turning blanks, '=' and
    // '>' into escapes to stay one attribute value.
    if (IsAppLink(link_)) return "<a href=" + EscapeLink(link_) + ">";
    const std::string target =
        wrapLink_ ? EscapeLink(LinkWrapper::Wrap(link_, true, logo_), true) : EscapeLink(link_);
    return "<a href=\"" + target + "\" onFocus=\"if(this.blur)this.blur( )\" target=\"_blank\" >";
}

// A side that is not given is filled with the pixel size, not scaled to match: width 200 for an
// image of 100 x 50 gives 200 x 50. With neither side given no attribute is written.
std::string Image::SizeAttributes(std::int32_t width, std::int32_t height) {
    if (width != -1) {
        const std::int32_t shownHeight = height != -1 ? height : GetPixelHeight();
        return "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(shownHeight) +
               "\"";
    }
    if (height != -1) {
        return " height=\"" + std::to_string(height) + "\" width=\"" +
               std::to_string(GetPixelWidth()) + "\"";
    }
    return {};
}

std::string Image::MakeHtmlPage(const std::string& imagePath, std::int32_t width,
                                std::int32_t height) {
    // A link of another scheme drops only the anchor; the image is still shown. The same flag
    // governs the opening and the closing tag, which keeps them paired.
    const bool anchored = !link_.empty() && IsAllowedLink(link_);
    // Holds '#', six hex digits and the terminator exactly: 0x99, 0xCC, 0xFF gives #99CCFF.
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%.2X%.2X%.2X", background_[0], background_[1],
                  background_[2]);
    std::string page = kHead;
    page += colour;
    page += "\" height=\"100%\">\n<tr>\n<td valign=\"middle\" align=\"center\">\n";
    if (anchored) page += AnchorOpening();
    page += "<img src=\"file:\\\\\\" + EscapeHtml(imagePath) + "\" border=\"0\"";
    page += SizeAttributes(width, height);
    page += ">";
    if (anchored) page += "</a>";
    page += "\n</td>\n</tr>\n</table>\n</body>\n</HTML>\n";
    return page;
}

}  // namespace Kv
