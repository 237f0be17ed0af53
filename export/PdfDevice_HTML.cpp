/*
 * Turns a page, or a facing pair of pages, into cut image pieces for every zoom and a page file
 * that lays them out. Convert drives it: zoom steps first, then backgrounds and cutter, then the
 * pieces of each zoom starting with the main one, then the shared files and page files, and last
 * the removal of stale pieces. The order counts, because the first pass settles in formats_
 * whether a piece is GIF or JPEG, and the removal spares only what writtenPieces_ lists. Both are
 * emptied for each conversion, while background_ is reloaded per half because the pop-up pages
 * read it.
 */
#include "export/PdfDevice_HTML.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <system_error>

#include "export/BlankGif.h"
#include "export/HtmlLinkLines.h"
#include "export/HtmlPageFile.h"
#include "export/PdfDevice_Null.h"
#include "export/PublishFailure.h"
#include "export/WholeFile.h"
#include "pdf/content/color/PdfColorSpace_Indexed.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/content/page/PdfPage.h"
#include "pdf/content/page/PdfPageUse.h"
#include "pdf/devices/PdfDevice_for_DType_Image.h"
#include "pdf/document/PdfArticle.h"
#include "pdf/document/PdfArticleIndex.h"
#include "pdf/document/PdfBead.h"
#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kJpegQuality = 75;
constexpr std::int32_t kGifColours = 128;

// A null device attached to a page at a zoom, for the mappings between page and pixels.
class Mapping {
public:
    // The page has to outlive the mapping, since the destructor detaches it. Callers therefore
    // declare their PdfPageUse before the Mapping, so that it is destroyed after it.
    Mapping(PdfPage& page, double zoom) {
        device_.SetHonourPageRotation(1);
        device_.AttachPage(&page);
        device_.SetZoom(zoom);
        device_.SetOrigin(0, 0);
    }
    ~Mapping() { device_.DetachPage(); }
    // A copy would detach the same page a second time.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    PdfDevice_Null& get() { return device_; }

private:
    PdfDevice_Null device_;
};

// A size that cannot be read counts as 0 instead of throwing.
std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The GIF writer leaves out the first two rows of a picture: the copy takes two more copies
// of the first row before it.
void PadForGif(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, PdfImage& out) {
    // Three bytes per pixel with no gap between rows. A 10 by 4 picture has 30-byte rows and gives
    // 30 + 30 + 120 = 180 bytes, that is 6 rows, hence height + 2 below.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> padded(pixels, pixels + row);
    padded.insert(padded.end(), pixels, pixels + row);
    padded.insert(padded.end(), pixels, pixels + row * static_cast<std::size_t>(height));
    out.InitFromRGB(nullptr, std::move(padded), width, height + 2);
    out.MakeRGB(width, height + 2);
}

// The pixels of a piece of the page's picture, rows packed.
std::vector<std::uint8_t> Crop(PdfImage& page, const v5r::Rect& rect, const v5r::Rect& box,
                               std::int32_t& w, std::int32_t& h) {
    const std::int32_t width = page.GetRGBWidth(), height = page.GetRGBHeight();
    // Both edges are truncated, rather than the left edge and the width, so neighbouring pieces
    // meet without a gap: x 10.6 with width 5.6 covers pixels 10 to 15, and a neighbour at 16.2
    // starts at 16. Clamping the far edge to at least the near one keeps the differences from
    // going negative.
    const auto x0 = std::clamp(static_cast<std::int32_t>(rect.x - box.x), 0, width);
    const auto y0 = std::clamp(static_cast<std::int32_t>(rect.y - box.y), 0, height);
    const auto x1 = std::clamp(static_cast<std::int32_t>(rect.x + rect.width - box.x), x0, width);
    const auto y1 = std::clamp(static_cast<std::int32_t>(rect.y + rect.height - box.y), y0, height);
    // A piece that lies wholly outside the picture still yields one white pixel, so the image
    // writers never get an empty picture.
    w = std::max(1, x1 - x0);
    h = std::max(1, y1 - y0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3, 255);
    const std::uint8_t* rgb = page.GetRGB();
    for (std::int32_t y = 0; y < y1 - y0; ++y) {
        const std::size_t from = (static_cast<std::size_t>(y0 + y) * width + x0) * 3;
        std::copy_n(rgb + from, static_cast<std::size_t>(x1 - x0) * 3,
                    pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * w * 3));
    }
    return pixels;
}

}  // namespace

PdfDevice_HTML::PdfDevice_HTML() = default;
PdfDevice_HTML::~PdfDevice_HTML() = default;

fs::path PdfDevice_HTML::ImagesFolder(std::int32_t zoomIndex) const {
    return HtmlFolder() / ("images" + std::to_string(zoomIndex));
}

// Any matrix other than the identity counts as rotated. The answer goes into the piece ids, so
// rotated and unrotated pages use different file prefixes.
bool PdfDevice_HTML::IsRotated(PdfPage& page) const {
    return !page.GetRotationMatrix().IsIdentity();
}

void PdfDevice_HTML::ConvertPage(std::int32_t& pageIndex, bool firstPage) {
    if (!document_) throw V5R_EXCEPTION("PdfDevice_HTML::ConvertPage - no document");
    firstPage_ = firstPage;
    // A spread moves the index itself, so only the single-page path below adds one.
    if (ConvertSpread(pageIndex)) return;
    PdfDevice_Convert::BeginPage();
    Convert({Half(pageIndex)}, false);
    ++pageIndex;
}

bool PdfDevice_HTML::ConvertSpread(std::int32_t& pageIndex) {
    document_->SetDoubleTruckMode('(');
    const std::int32_t count = document_->GetPageCount();
    // The first and the last page are always converted singly: of 10 pages only indexes 1 to 8 can
    // go on to the spread tests. This also keeps left + 1 and pageIndex - 1 inside the document.
    if (pageIndex <= 0 || pageIndex >= count - 1) return false;
    if (!PdfDocument::IsDoubleTruckLabel(document_->GetPageLabelText(pageIndex, true))) return false;
    // Every labelled page answers a spread label; only a page that pairs with its neighbour
    // is one.
    if (!document_->IsDoubleTruck(pageIndex)) return false;
    PdfDevice_Convert::BeginPage();
    const bool right = document_->IsRightPage(pageIndex);
    // The index may name either half. For the pair 4 and 5, index 4 moves on by two and index 5 by
    // one, so both end at 6.
    const std::int32_t left = right ? pageIndex - 1 : pageIndex;
    Convert({Half(left), Half(left + 1)}, true);
    pageIndex += right ? 1 : 2;
    return true;
}

void PdfDevice_HTML::Convert(std::vector<Half> halves, bool spread) {
    document_->SetDoubleTruckMode('(');
    CreateFolder(HtmlFolder());
    // These hold the state of one conversion. A format left from an earlier one would override the
    // choice in WritePieceImage, and an old entry in writtenPieces_ would shield a stale file.
    formats_.clear();
    writtenPieces_.clear();
    backgroundWritten_ = false;
    missing_ = 0;
    v5r::Rect box;
    // The box takes the greatest width and the greatest height separately, so both halves share
    // one set of zooms: pages of 600 by 800 and 612 by 792 give 612 by 800.
    for (const Half& half : halves) {
        PdfPageUse page(*document_, half.index);
        const v5r::Rect own = page.get()->GetPageRect();
        box.width = std::max(box.width, own.width);
        box.height = std::max(box.height, own.height);
    }
    if (zoomSizes_.empty()) throw V5R_EXCEPTION("PdfDevice_HTML::ConvertPage - no zoom sizes");
    const ZoomSteps steps = ZoomSteps::Compute(zoomSizes_, box, maxZoom_);
    zooms_ = steps.capped;
    ratios_ = steps.relative;
    mainZoom_ = steps.reference;
    // The position of the largest zoom, not its value; among equal zooms the first wins. Zooms
    // 1.0, 2.0 and 1.5 give 1.
    largestZoom_ = static_cast<std::int32_t>(std::max_element(zooms_.begin(), zooms_.end()) - zooms_.begin());
    cut_.Prepare(*document_);
    // The right half lies right of the left page at the main zoom.
    for (std::size_t h = 1; h < halves.size(); ++h) {
        PdfPageUse page(*document_, halves[h - 1].index);
        Mapping mapping(*page.get(), zooms_[static_cast<std::size_t>(mainZoom_)]);
        // Offsets are in pixels of the main zoom, the only zoom the page files are laid out at. A
        // left page 600 pixels wide puts the right half at 600.
        halves[h].offset = halves[h - 1].offset + mapping.get().PageToDeviceRect(page.get()->GetPageRect()).width;
    }
    for (Half& half : halves) {
        PdfPageUse page(*document_, half.index);
        // The background members hold one page at a time, so the result is copied into the half
        // before the next page overwrites it.
        PrepareBackground(*page.get());
        half.backgroundFile = backgroundFile_;
        std::copy(std::begin(background_), std::end(background_), half.background.begin());
        cut_.CheckBeads(*page.get(), document_->IsRightPage(half.index), *this);
    }
    std::vector<std::vector<Piece>> mainPieces(halves.size());
    const auto count = static_cast<std::int32_t>(zooms_.size());
    for (std::int32_t pass = 0; pass < count; ++pass) {
        // Starts at the main zoom and wraps round: with main zoom 2 of 4 the order is 2, 3, 0, 1.
        // The first pass must be the main one, because it fixes the format of each piece and
        // supplies the rectangles for the page file.
        const std::int32_t zoomIndex = (mainZoom_ + pass) % count;
        for (std::size_t h = 0; h < halves.size(); ++h) {
            PdfPageUse page(*document_, halves[h].index);
            // The display ads' pop-up pages take this page's background colour.
            std::copy(halves[h].background.begin(), halves[h].background.end(), std::begin(background_));
            std::vector<Piece> pieces =
                WritePieces(*page.get(), zooms_[static_cast<std::size_t>(zoomIndex)], zoomIndex);
            if (pass == 0) mainPieces[h] = std::move(pieces);
        }
        // The page uses of this zoom have ended by now, so none of them is held during the
        // clean-up.
        document_->CleanRAM();
    }
    // Comes after the passes because WritePieces is what creates the images folders that also
    // receive a blank.gif.
    WriteCommonFiles(count);
    for (std::size_t h = 0; h < halves.size(); ++h) {
        const std::int32_t index = halves[h].index;
        Half own = halves[h];
        // In its own file a right-hand page starts at the left edge, not beside its neighbour.
        own.offset = 0;
        WritePageFile({own}, {mainPieces[h]}, FileLabel(index, false), "Page " + PageLabel(index));
    }
    if (spread) {
        const std::int32_t left = halves.front().index;
        // The spread's title names its left page alone; its file name carries the "-DT".
        WritePageFile(halves, mainPieces, FileLabel(left, true), "Page " + PageLabel(left));
    }
    for (const Half& half : halves) RemoveStalePieces(half.index);
    // The count is stored before the throw so that it outlasts the exception. The throw itself
    // comes last: pieces that have an owner are already written and placed when the caller learns
    // of the missing ones.
    missingImages_ = missing_;
    if (missing_ > 0) throw V5R_EXCEPTION("Possible missing image(s)");
}

void PdfDevice_HTML::PrepareBackground(PdfPage& page) {
    backgroundFile_.clear();
    // White and no file stand when neither article is found or their beads give nothing.
    background_[0] = background_[1] = background_[2] = 255;
    PdfArticleIndex articles(*document_);
    PdfArticle article;
    if (articles.FindArticle("** BACKGROUND **", article)) TakeBackground(page, article, false);
    // The per-page background, when the book has one, replaces the shared one.
    if (articles.FindArticle("** BACKGROUND2 **", article)) TakeBackground(page, article, true);
}

void PdfDevice_HTML::TakeBackground(PdfPage& page, PdfArticle& article, bool perPage) {
    std::unique_ptr<PdfBead> bead = article.GetFirstBead();
    // Returning here leaves the colour and file as they were, so an unusable per-page background
    // keeps the shared one.
    if (!bead || bead->GetPageNumber() < 0) return;
    v5r::Rect area = bead->GetRect();
    std::unique_ptr<PdfDevice_for_DType_Image> device;
    PdfPageUse beadPage(*document_, bead->GetPageNumber());
    if (perPage) {
        // Moves the bead's area from its own page to the same place on this page: x 50 on a page
        // starting at 0 becomes 60 on a page starting at 10.
        const v5r::Rect from = beadPage.get()->GetPageRect(), to = page.GetPageRect();
        area.x = area.x - from.x + to.x;
        area.y = area.y - from.y + to.y;
        device = RenderImage(page, 1.0, true, area);
    } else {
        device = RenderImage(*beadPage.get(), 1.0, true, area);
    }
    PdfImage& image = *device->GetResultImage();
    // The top left pixel stands for the colour of the whole background.
    const PdfRGB pixel = image.GetPixel(0, 0);
    background_[0] = pixel.red;
    background_[1] = pixel.green;
    background_[2] = pixel.blue;
    backgroundFile_ = perPage ? "bkg" + std::to_string(page.GetPageIndex()) + ".gif" : "bkg.gif";
    // The shared GIF is written once per conversion. The test stands after the colour and file
    // name are set, since each half needs those even when the file already exists.
    if (!perPage && backgroundWritten_) return;
    if (!image.GetRGB()) image.MakeRGB(image.GetWidth(), image.GetHeight());
    PdfImage padded;
    PadForGif(image.GetRGB(), image.GetWidth(), image.GetHeight(), padded);
    const std::string path = (HtmlFolder() / backgroundFile_).string();
    if (padded.WriteGIF(path, nullptr, false) == 0) throw PublishFailure("cannot write " + path);
    if (!perPage) backgroundWritten_ = true;
}

std::vector<PdfDevice_HTML::Piece> PdfDevice_HTML::WritePieces(PdfPage& page, double zoom,
                                                               std::int32_t zoomIndex) {
    const fs::path folder = ImagesFolder(zoomIndex);
    CreateFolder(folder);
    Mapping mapping(page, zoom);
    const bool right = document_->IsRightPage(page.GetPageIndex());
    const std::vector<HtmlPageCut::Piece> cut = cut_.Cut(page, right, mapping.get());
    // The page is rendered once per zoom, and every piece below is cropped out of this one
    // picture.
    auto device = RenderImage(page, zoom, true);
    // The page's content is drawn by the image device: what it could not draw is this page's.
    TakeWarnings(*device);
    PdfImage& picture = *device->GetResultImage();
    if (!picture.GetRGB()) picture.MakeRGB(picture.GetWidth(), picture.GetHeight());
    const v5r::Rect pictureBox = mapping.get().PageToDeviceRect(page.GetPageRect());
    // Crop subtracts this origin from each piece, which turns device coordinates into pixels of
    // the picture. It is cut to whole pixels, so 10.7 becomes 10.
    const v5r::Rect origin(std::trunc(pictureBox.x), std::trunc(pictureBox.y), 0, 0);
    std::set<std::string> sources;
    for (const HtmlPageCut::Piece& part : cut)
        sources.insert(HtmlPageCut::MakePieceId(page.GetPageIndex(), part.source, IsRotated(page)));
    std::map<std::string, Piece> written;
    std::vector<Piece> pieces;
    for (const HtmlPageCut::Piece& part : cut) {
        // The owner is looked up by a point on the page, so the piece's centre is mapped back from
        // device pixels.
        const v5r::Point point = mapping.get().DeviceToPagePoint(part.rect.GetCenter());
        std::string id = cut_.FindOwner(page, right, point, IsRotated(page));
        if (id.empty()) {
            // The piece is left out and counted, and the other pieces go on. The count runs over
            // all zooms, so one ownerless piece can add to it in each pass.
            ++missing_;
            continue;
        }
        // With nested beads a piece's centre can find the bead of another piece, whose image
        // is another picture: such a piece keeps the id of the bead it was cut from.
        const std::string own = HtmlPageCut::MakePieceId(page.GetPageIndex(), part.source, IsRotated(page));
        if (id != own && sources.count(id)) id = own;
        Piece piece{id, {}, part.rect};
        // An id met again in this zoom gets no second image: the piece reuses the first one's file
        // but keeps its own rectangle.
        if (auto known = written.find(id); known != written.end()) {
            piece.file = known->second.file;
            pieces.push_back(piece);
            continue;
        }
        PdfBead* bead = page.GetBeadAt(point);
        const bool ad = part.displayAd || (bead && bead->IsDisplayAd());
        // Only display ads and fillers have both formats tried, and a full-page piece is kept out
        // of that choice in the call below.
        const bool choose = ad || part.filler || (bead && bead->IsFiller());
        std::int32_t width = 0, height = 0;
        const std::vector<std::uint8_t> pixels = Crop(picture, part.rect, origin, width, height);
        WritePieceImage(pixels, width, height, id, part.fullPage, choose && !part.fullPage, folder,
                        piece.file);
        written[id] = piece;
        pieces.push_back(piece);
        // Needs piece.file, which WritePieceImage has just filled in. Each zoom folder gets its
        // own pop-up page.
        if (ad) WriteDisplayAdPage(page, mapping.get(), piece, folder, zoom);
    }
    return pieces;
}

void PdfDevice_HTML::WritePieceImage(const std::vector<std::uint8_t>& pixels, std::int32_t width,
                                     std::int32_t height, const std::string& id, bool fullPage,
                                     bool choose, const fs::path& folder, std::string& file) {
    const fs::path jpeg = folder / (id + ".jpg"), gif = folder / (id + ".gif");
    const auto writeGif = [&] {
        PdfImage piece;
        PadForGif(pixels.data(), width, height, piece);
        PdfColorSpace_Indexed palette;
        piece.ReducePalette(kGifColours, palette);
        // Encoded here and written straight into the file's one temporary: the image's own
        // writer would make a temporary of that temporary, which no sweep of the piece's name
        // finds.
        const std::vector<std::uint8_t> bytes = piece.EncodeGIF(&palette, false);
        WholeFile::Write(
            gif, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    };
    const auto writeJpeg = [&] {
        PdfImage piece;
        piece.InitFromRGB(nullptr, pixels.data(), width, height);
        piece.MakeRGB(width, height);
        WriteJpeg(piece, jpeg, kJpegQuality);
    };
    bool useJpeg = false;
    // Later zooms find the format chosen at the main zoom and follow it without comparing sizes,
    // so a piece has the same file name in every images folder.
    if (auto known = formats_.find(id); known != formats_.end()) {
        useJpeg = known->second;
        if (useJpeg) writeJpeg();
        else writeGif();
    } else if (fullPage || cut_.IsFullPageMode()) {
        useJpeg = true;
        writeJpeg();
    } else if (!choose) {
        writeGif();
    } else {
        // Both files are written, the smaller is kept and the other deleted. A JPEG of 9000 bytes
        // beats a GIF of 12000; on a tie the GIF stays.
        writeJpeg();
        writeGif();
        useJpeg = SizeOf(jpeg) < SizeOf(gif);
        std::error_code error;
        fs::remove(useJpeg ? gif : jpeg, error);
    }
    formats_[id] = useJpeg;
    file = useJpeg ? jpeg.filename().string() : gif.filename().string();
    // Without this entry RemoveStalePieces would delete the new file.
    writtenPieces_.insert(folder / file);
}

void PdfDevice_HTML::WriteDisplayAdPage(PdfPage& page, PdfDevice_Null& mapping, const Piece& piece,
                                        const fs::path& folder, double zoom) {
    HtmlPageFile::Popup popup;
    popup.publish = IsPublishMode();
    popup.image = piece.file;
    popup.width = static_cast<std::int32_t>(piece.rect.width);
    popup.height = static_cast<std::int32_t>(piece.rect.height);
    popup.red = background_[0];
    popup.green = background_[1];
    popup.blue = background_[2];
    HtmlLinkLines lines({*document_, page, mapping, zoom, IsPublishMode(), false, true, cut_, *this});
    // Links are tested against the ad's rectangle, not the page's. An empty line means there is
    // nothing to add for that link.
    for (std::int32_t i = 0; i < page.GetLinkCount(); ++i) {
        const std::string style = lines.StyleLine(i, piece.rect);
        if (!style.empty()) popup.linkStyles.push_back(style);
        const std::string body = lines.SpanLine(i, piece.rect);
        if (!body.empty()) popup.linkBodies.push_back(body);
    }
    WholeFile::Write(folder / (piece.id + PageExtension()), HtmlPageFile::DisplayAdPage(popup));
    // The pop-up page shares the piece's id, so it has to be listed too or the stale sweep could
    // take it.
    writtenPieces_.insert(folder / (piece.id + PageExtension()));
}

void PdfDevice_HTML::RemoveStalePieces(std::int32_t pageIndex) const {
    // The whole folder name must match: "images0" and "images12" do, "images" and "images1old" do
    // not.
    static const std::regex images("images[0-9]+");
    static const std::set<std::string> extensions = {".gif", ".jpg", ".htm", ".asp"};
    const std::string plain = HtmlPageCut::PiecePrefix(pageIndex, false);
    const std::string rotated = HtmlPageCut::PiecePrefix(pageIndex, true);
    std::error_code error;
    for (const fs::directory_entry& folder : fs::directory_iterator(HtmlFolder(), error)) {
        if (!folder.is_directory() || !std::regex_match(folder.path().filename().string(), images)) continue;
        // Files are collected first and removed after the loop, so the folder does not change
        // while it is being read.
        std::vector<fs::path> stale;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), error)) {
            const std::string stem = file.path().stem().string();
            // Both prefixes are checked, so files from a run in which the page was rotated
            // differently go as well. Names such as blank.gif fail the length test and stay.
            if (stem.size() == 8 && extensions.count(file.path().extension().string()) &&
                (stem.rfind(plain, 0) == 0 || stem.rfind(rotated, 0) == 0) &&
                !writtenPieces_.count(file.path()))
                stale.push_back(file.path());
        }
        for (const fs::path& file : stale) fs::remove(file, error);
    }
}

void PdfDevice_HTML::WriteCommonFiles(std::int32_t zoomCount) {
    const std::string_view blank = BlankGif::Bytes();
    WholeFile::Write(HtmlFolder() / "blank.gif", blank);
    for (std::int32_t i = 0; i < zoomCount; ++i)
        WholeFile::Write(ImagesFolder(i) / "blank.gif", blank);
    // The skin and script files are the same for the whole edition, so only the first page's
    // conversion writes them.
    if (!firstPage_) return;
    WholeFile::Write(HtmlFolder() / "skin.css", HtmlPageFile::SkinCss());
    WholeFile::Write(HtmlFolder() / "skin.js", HtmlPageFile::SkinJs());
    WholeFile::Write(HtmlFolder() / "page.js", HtmlPageFile::PageJs());
}

void PdfDevice_HTML::WritePageFile(const std::vector<Half>& halves,
                                   const std::vector<std::vector<Piece>>& pieces,
                                   const std::string& fileLabel, const std::string& title) {
    const bool publish = IsPublishMode();
    const double zoom = zooms_[static_cast<std::size_t>(mainZoom_)];
    const bool spread = halves.size() > 1;
    std::string style = HtmlPageFile::StyleHead(publish);
    std::string body = HtmlPageFile::BodyHead();
    // A spread has one background, that of its left page.
    const std::string& background = halves.front().backgroundFile;
    if (!background.empty()) {
        style += HtmlPageFile::BackgroundStyle();
        body += HtmlPageFile::BackgroundBody(background);
    }
    for (std::size_t h = 0; h < halves.size(); ++h) {
        for (const Piece& piece : pieces[h]) {
            // Only x is shifted: a piece at x 20 in a right half with offset 600 lands at 620,
            // while both halves share the same top edge.
            style += HtmlPageFile::PieceStyle("img-" + piece.id, piece.rect.x + halves[h].offset, piece.rect.y);
            body += HtmlPageFile::PieceBody("img-" + piece.id, piece.file, piece.rect.width, piece.rect.height);
        }
    }
    body += HtmlPageFile::BodyEnd(publish);
    style += "\n";
    // The link spans go inside this script block, which is closed after the loop over the halves;
    // style rules for the same links go to the other string.
    body += "\n<script language=javascript type=text/javascript>\n\tif (!m_is_printable_page)\n\t{\n\t\t<!-- Links -->\n";
    HtmlPageFile::Values values;
    values.publish = publish;
    values.ratios = ratios_;
    values.largest = largestZoom_;
    values.main = mainZoom_;
    values.title = title;
    double width = 0, height = 0;
    std::int32_t firstId = 0;
    for (const Half& half : halves) {
        PdfPageUse use(*document_, half.index);
        PdfPage& page = *use.get();
        Mapping mapping(page, zoom);
        const v5r::Rect area = mapping.get().PageToDeviceRect(page.GetPageRect());
        // Taken from the first half, so pageWidth is the width of one page while boxWidth becomes
        // the sum over the halves.
        if (width == 0) values.pageWidth = area.width;
        width += area.width;
        height = std::max(height, area.height);
        HtmlLinkLines lines({*document_, page, mapping.get(), zoom, publish, spread, false, cut_, *this,
                             firstId, half.offset});
        for (std::int32_t i = 0; i < page.GetLinkCount(); ++i) {
            const std::string line = lines.StyleLine(i, area);
            if (!line.empty()) style += line + "\n";
            const std::string span = lines.SpanLine(i, area);
            if (!span.empty()) body += "\t\t" + span + "\n";
        }
        // Counts every link, even those that gave no line, so the halves' numbers stay apart:
        // after a left page with 5 links the right one starts at 5.
        firstId += page.GetLinkCount();
    }
    body += "\t}\n</script>\n";
    values.boxWidth = width;
    // Rounds up to whole pixels but ignores a fraction below about 0.01: 611.2 gives 612, and
    // 612.0 stays 612.
    values.width = static_cast<std::int32_t>(width + 0.99);
    values.height = static_cast<std::int32_t>(height + 0.99);
    WholeFile::Write(HtmlFolder() / (fileLabel + PageExtension()),
                     HtmlPageFile::Page(values, style, body));
}
