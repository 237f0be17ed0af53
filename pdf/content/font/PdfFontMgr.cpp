/*
 * Finds or makes the PdfFont for the engine's current text state and decides when it goes. GetFont
 * turns that state into a string key: a hit is reused, a miss passes PartsStillLoading and goes to
 * MakeFont, which stores the new font. Both paths record the engine's view on the font, and Trim
 * and ReleaseView let go only fonts left without one. Callers get plain pointers, while the map
 * owns the fonts.
 */
#include "pdf/content/font/PdfFontMgr.h"

#include <charconv>
#include <sstream>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFont.h"
#include "pdf/document/PdfDirectObj.h"
#include "pdf/document/PdfDocument.h"
#include "pdf/document/PdfMatrix.h"
#include "support/core/MD5.h"
#include "support/core/V5R_Exception.h"

namespace {

bool IsStillLoading(PdfEngine& engine, PdfDirectObj* entry) {
    // A direct or absent entry counts as loaded, so an optional key that the dictionary lacks
    // never holds a font back.
    return engine.IsLoading() && entry && entry->GetKind() == PdfDirectObj::kRef &&
           !entry->IsRefObjectAvail();
}

// An indirect font dictionary is known by its object number; a direct one, which has none of
// its own, by the digest of its text.
std::string DictionaryKey(PdfDirectObj& dict) {
    if (dict.GetObjectNumber() != 0) return std::to_string(dict.GetObjectNumber());
    std::ostringstream text;
    dict.Write(text);
    const std::string written = text.str();
    return "direct-" +
           CMD5Checksum::GetMD5(written.data(), static_cast<std::uint32_t>(written.size()));
}

// ":" and the value with four decimals, as "%.4f" writes it (std::to_chars rounds alike).
void AppendFixed(std::string& key, double value) {
    // The largest double has 309 digits before the point; with colon, sign, point and four
    // decimals that is 316 characters, so the buffer suffices.
    char text[400];
    text[0] = ':';
    const auto [end, error] =
        std::to_chars(text + 1, text + sizeof text, value, std::chars_format::fixed, 4);
    if (error == std::errc()) key.append(text, end);
}

// A run's font is looked up on every layout: the key is written without printf.
std::string KeyOf(PdfDirectObj& dict, const PdfMatrix& m, std::int32_t mode, double strokeWidth) {
    const PdfDocument* document = dict.GetDocument();
    std::string key = std::to_string(document ? document->GetSerialNumber() : 0);
    key += ':';
    key += DictionaryKey(dict);
    // The cut below counts from here, so the document and dictionary part stays whole.
    const std::size_t head = key.size();
    // The translation is left out, so text at another position shares the font. A 0.012 scale
    // gives ":0.0120:0.0000:0.0000:0.0120".
    for (const double value : {m.a(), m.b(), m.c(), m.d()}) AppendFixed(key, value);
    key += ':';
    key += std::to_string(mode);
    AppendFixed(key, strokeWidth);
    // The matrix and mode part is as long as it ever was: a 256-byte buffer, 255 characters.
    if (key.size() - head > 255) key.resize(head + 255);
    return key;
}

}  // namespace

PdfFontMgr::PdfFontMgr(PdfDevice& device) : device_(device) {}

// Defined here because deleting the fonts needs the complete PdfFont, which the header only
// declares.
PdfFontMgr::~PdfFontMgr() = default;

PdfMatrix PdfFontMgr::TextRenderMatrix(PdfEngine& engine) {
    const PdfGraphicsState& state = engine.GetState();
    const double size = state.fontSize;
    // The left matrix applies first. At size 12 with rise 3, a point 500 units up lands at 6 + 3 =
    // 9 in text space: the rise is not scaled by the size.
    return PdfMatrix(size * state.horizontalScaling * 0.001, 0, 0, size * 0.001, 0, state.rise)
        .Multiply(state.textMatrix)
        .Multiply(state.ctm);
}

PdfFont* PdfFontMgr::GetFont(PdfEngine& engine) {
    const PdfMatrix matrix = TextRenderMatrix(engine);
    PdfGraphicsState& state = engine.GetState();
    PdfDirectObj* resources = engine.GetFontResources();
    PdfDirectObj* entry = resources ? resources->Get(state.fontName) : nullptr;
    if (!entry) throw V5R_EXCEPTION("PdfFontMgr::GetFont()");
    if (IsStillLoading(engine, entry)) {
        engine.RaiseRetry();
        return nullptr;
    }
    PdfDirectObj* dict = entry->GetRefObject(engine.GetViewId());
    if (!dict || dict->GetKind() != PdfDirectObj::kDict)
        throw V5R_EXCEPTION("PdfFontMgr::GetFont()");
    // Modes 4 to 7 are 0 to 3 with clipping added, so 5 shares the font of 1.
    const std::int32_t mode = state.renderMode & 3;
    // Outside mode 1 the line width is dropped, so changing it makes no new font.
    const double strokeWidth = mode != 1 ? 0 : state.lineWidth == 0 ? 0.01 : state.lineWidth;
    const std::string key = KeyOf(*dict, matrix, mode, strokeWidth);
    auto found = fonts_.find(key);
    if (found != fonts_.end()) {
        PdfFont& font = *found->second;
        // A font can be stored before its program has arrived; each later lookup tries again.
        if (!font.IsReady()) font.LoadFontProgram(engine);
        // Without this, releasing the view that made the font would delete it under this one.
        font.AddView(engine.GetViewId());
        return &font;
    }
    if (PartsStillLoading(engine, *dict)) return nullptr;
    return MakeFont(engine, *dict, matrix, mode, strokeWidth, key);
}

bool PdfFontMgr::PartsStillLoading(PdfEngine& engine, PdfDirectObj& dict) {
    bool loading = false;
    for (const char* key : {"/Widths", "/FontDescriptor", "/DescendantFonts"}) {
        if (IsStillLoading(engine, dict.Get(key))) loading = true;
    }
    if (loading) engine.RaiseRetry();
    return loading;
}

PdfFont* PdfFontMgr::MakeFont(PdfEngine& engine, PdfDirectObj& dict, const PdfMatrix& matrix,
                              std::int32_t mode, double strokeWidth, const std::string& key) {
    auto font = std::make_unique<PdfFont>(device_);
    font->Init(engine, dict, matrix, mode, strokeWidth, key);
    const bool trueTypeCID = PdfFont::IsTrueTypeCID(dict);
    if (font->IsComposite()) {
        const std::string kind = trueTypeCID ? "TrueType" : "Type1";
        engine.Warn("Conversion Warning - " + kind + " based CID font - " + font->GetBaseName());
    }
    if (!font->IsReady() && engine.IsLoading()) engine.RaiseRetry();
    // Must come before Trim, which could otherwise pick the new font itself.
    font->AddView(engine.GetViewId());
    PdfFont* made = font.get();
    fonts_[key] = std::move(font);
    // If every font is in use, nothing goes and the cache grows past this size.
    if (fonts_.size() == kTrimSize) Trim();
    return made;
}

// Takes the first unused font in key order, not the oldest.
void PdfFontMgr::Trim() {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (it->second->IsUsed()) continue;
        it->second->Release();
        fonts_.erase(it);
        return;
    }
}

void PdfFontMgr::ReleaseView(std::int32_t viewId) {
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        it->second->RemoveView(viewId);
        if (it->second->IsUsed()) {
            ++it;
            continue;
        }
        it->second->Release();
        it = fonts_.erase(it);
    }
}

void PdfFontMgr::ReleaseDeviceFonts() {
    // The entries and their views stay, so pointers from GetFont remain valid.
    for (auto& [key, font] : fonts_) font->ReleaseDeviceFont();
}

void PdfFontMgr::Clear() {
    // Views are not asked here: every pointer GetFont returned is dead afterwards.
    for (auto& [key, font] : fonts_) font->Release();
    fonts_.clear();
}
