// Banners and images: the logo mark, the texts of missing images and the HTML page that shows
// an image, with what it pastes escaped and only safe links followed.
#include "book/sections/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/sections/Banner.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

// An image whose file reports the given pixel size.
class SizedImage : public Kv::Image {
public:
    // The name is fixed and no such file is needed. The colour is the one the page test looks for
    // as #99CCFF.
    SizedImage(std::string link, std::int32_t width, std::int32_t height)
        : Image("banner.gif", "banner.gif", std::move(link), {0x99, 0xCC, 0xFF}, false),
          width_(width),
          height_(height) {}

protected:
    // Supplies the size where the base class asks for it, so that pages can be tested without a
    // real picture.
    void ReadSize() override { SetPixelSize(width_, height_); }

private:
    std::int32_t width_;
    std::int32_t height_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The banner marks the image it is given, through the shared pointer, so the caller's own pointer
// sees the change. The name is compared with case: "Logo" marks nothing. A copied banner shares
// the image and does not clone it.
TEST(Banner, OnlyTheExactNameLogoMarksALogo) {
    auto logo = std::make_shared<Kv::Image>("a.gif", "a.gif");
    auto other = std::make_shared<Kv::Image>("b.gif", "b.gif");
    Kv::Banner marked("logo", logo, "", 0, "", 0);
    Kv::Banner unmarked("Logo", other, "", 0, "", 0);
    EXPECT_TRUE(logo->IsLogo());
    EXPECT_FALSE(other->IsLogo());
    const Kv::Banner copy = marked;
    EXPECT_EQ(copy.GetImage(), logo);
}

// The same missing file gives three texts, depending on whether the image is a logo, a cover or
// neither. Each failing call appends to the list, so the order of the calls is the order of the
// expected texts.
TEST(Image, MissingFilesGiveTheTextOfTheirKind) {
    ScratchDir dir;
    const std::string missing = (dir / "x.gif").string();
    auto logo = std::make_shared<Kv::Image>(missing, "x");
    Kv::Banner banner("logo", logo, "", 0, "", 0);
    Kv::Image cover(missing, "x", Kv::Image::kPdfCover);
    Kv::Image plain(missing, "x");
    std::vector<std::string> errors;
    EXPECT_FALSE(banner.Validate(errors));
    EXPECT_FALSE(cover.Validate(errors));
    EXPECT_FALSE(plain.Validate(errors));
    const std::vector<std::string> expected = {"[58] Logo image missing: " + missing + ".",
                                               "[21] Cover missing: " + missing + ".",
                                               "[56] Banner image missing: " + missing + "."};
    EXPECT_EQ(errors, expected);
    // Six bytes are no complete GIF, yet validation passes: it asks whether the file is there and
    // not whether it can be shown.
    dir.Write("x.gif", "GIF89a");
    errors.clear();
    EXPECT_TRUE(plain.Validate(errors));
    EXPECT_TRUE(errors.empty());
}

// A side passed as -1 is taken from the image's own pixels and is not scaled to match: a width of
// 234 keeps the height of 60. The given side is written first, and with neither given no size
// appears.
TEST(ImageHtmlPage, SizesColourAndAnchors) {
    SizedImage image("http://example.com/a b", 468, 60);
    const std::string page = image.MakeHtmlPage("c:\\img\\banner.gif", 234, -1);
    EXPECT_TRUE(Contains(page, "bgcolor=\"#99CCFF\" height=\"100%\">\n")) << page;
    EXPECT_TRUE(Contains(page, "border=\"0\"width=\"234\" height=\"60\">")) << page;
    EXPECT_TRUE(Contains(page, "<a href=\"http://example.com/a%20b\" onFocus=")) << page;
    EXPECT_TRUE(Contains(page, "<img src=\"file:\\\\\\c:\\img\\banner.gif\"")) << page;
    EXPECT_TRUE(page.ends_with("</a>\n</td>\n</tr>\n</table>\n</body>\n</HTML>\n")) << page;
    EXPECT_TRUE(page.starts_with("<HTML>\n<head>\n<script language=\"JavaScript\">\n"));

    // An empty link must leave out both the opening and the closing tag, or the markup would be
    // unbalanced.
    SizedImage tall("", 468, 60);
    const std::string heightOnly = tall.MakeHtmlPage("p", -1, 30);
    EXPECT_TRUE(Contains(heightOnly, "border=\"0\" height=\"30\" width=\"468\">")) << heightOnly;
    EXPECT_FALSE(Contains(heightOnly, "<a ")) << heightOnly;
    EXPECT_FALSE(Contains(heightOnly, "</a>")) << heightOnly;
    EXPECT_TRUE(Contains(tall.MakeHtmlPage("p"), "border=\"0\">"));
}

// Links of other schemes show the image without an anchor; what is pasted cannot end its
// attribute or open markup.
TEST(ImageHtmlPage, EscapesWhatItPastesAndFollowsOnlySafeLinks) {
    // The app link is written without quotes round it, so a blank left as it is would end the
    // address and start a new attribute; it becomes %20. In web links the first "?" and the "&"
    // stay, while "=", quotes and angle brackets are encoded.
    const struct {
        const char* link;
        const char* anchor;  // empty: no anchor at all
    } cases[] = {
        {"https://example.com/?a=1&b=\"x\"><script>",
         "<a href=\"https://example.com/?a%3D1&b%3D%22x%22%3E%3Cscript%3E\" onFocus="},
        {"mailto:info@example.com", "<a href=\"mailto:info@example.com\" onFocus="},
        {"app:goto 12 onmouseover=alert(1)", "<a href=app:goto%2012%20onmouseover%3Dalert(1)>"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<b>", ""},
        {"relative/page.html", ""},
    };
    for (const auto& c : cases) {
        SizedImage image(c.link, 10, 10);
        // The file path is pasted into the page as well, and its quote and brackets must come out
        // as entities for every link, with or without an anchor.
        const std::string page = image.MakeHtmlPage("img\"><script>alert(1)</script>.gif");
        EXPECT_FALSE(Contains(page, "<script>alert")) << c.link;
        EXPECT_TRUE(Contains(page, "img&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;.gif"))
            << page;
        // An empty string stands for a link that is refused; the image is still shown, just not
        // clickable.
        if (*c.anchor) {
            EXPECT_TRUE(Contains(page, c.anchor)) << page;
        } else {
            EXPECT_FALSE(Contains(page, "<a ")) << c.link;
        }
    }
}

}  // namespace
