/*
 * Turns a font dictionary into widths, metrics, an encoding and program bytes, and serves glyph
 * advances and images from them. Init calls Assign, which takes one of four routes: composite,
 * Type 3, simple with a descriptor, or a built-in metrics row. When the embedded program is still
 * loading, ready_ stays false and LoadFontProgram fetches it later, then drops the device font and
 * glyph images made meanwhile. GetWidth picks the width source by the route taken, and the advance
 * methods map its result through matrix_. Glyph images are made on first use and cached by code.
 */
#include "pdf/content/font/PdfFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "pdf/content/engine/PdfDevice.h"
#include "pdf/content/engine/PdfEngine.h"
#include "pdf/content/font/PdfFontEncoding.h"
#include "pdf/content/font/PdfStandardFontMetrics.h"
#include "pdf/content/image/PdfImage.h"
#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"

namespace {

// The index plus one is the program kind that ReadDescriptor and CopyProgram store, so the order
// of the keys matters.
constexpr const char* kProgramKeys[] = {"/FontFile", "/FontFile2", "/FontFile3"};

// Null in gives null out, so lookups can be chained without a test at each step. References are
// resolved for the engine's current view.
PdfDirectObj* Resolve(PdfEngine& engine, PdfDirectObj* object) {
    return object ? object->GetRefObject(engine.GetViewId()) : nullptr;
}

// An object that is neither a dictionary nor a stream counts as having no entries.
PdfDirectObj* Entry(PdfEngine& engine, PdfDirectObj& dict, const char* key) {
    if (dict.GetKind() != PdfDirectObj::kDict && dict.GetKind() != PdfDirectObj::kStream)
        return nullptr;
    return Resolve(engine, dict.Get(key));
}

// A missing entry and one of the wrong type both give the fallback, so with the default of 0 a
// caller cannot tell them from a written 0.
std::int32_t Integer(PdfEngine& engine, PdfDirectObj& dict, const char* key,
                     std::int32_t fallback = 0) {
    PdfDirectObj* value = Entry(engine, dict, key);
    return value && value->IsNumber() ? value->GetInteger() : fallback;
}

// Character codes are held to 16 bits: a /LastChar of 70000 becomes 65535 and a /FirstChar of -1
// becomes 0.
std::uint32_t Code(PdfEngine& engine, PdfDirectObj& dict, const char* key, std::uint32_t fallback) {
    const std::int32_t value = Integer(engine, dict, key, static_cast<std::int32_t>(fallback));
    return static_cast<std::uint32_t>(std::clamp(value, 0, 0xFFFF));
}

std::string Text(PdfEngine& engine, PdfDirectObj& dict, const char* key) {
    PdfDirectObj* value = Entry(engine, dict, key);
    return value ? value->GetText() : std::string();
}

// The element of an array as a number, references resolved; false when it is not one.
bool ElementNumber(const PdfDirectObj& array, std::size_t index, double& out) {
    if (index >= array.GetElementCount()) return false;
    PdfDirectObj* element = array.GetElements()[index].get();
    if (!element) return false;
    // No engine is at hand here, so a reference is followed for view 0, and only when its object
    // is available; otherwise the element counts as not a number.
    if (element->GetKind() == PdfDirectObj::kRef && element->GetTable() &&
        element->IsRefObjectAvail()) {
        element = element->GetRefObject(0);
    }
    // The output is written only on success, so a caller's preset value survives a bad element;
    // AssignType3 relies on this for its default matrix.
    if (!element || !element->IsNumber()) return false;
    out = element->GetReal();
    return true;
}

// A copy of an array whose elements given by reference are replaced by the values they name,
// and so on inside nested arrays down to `depth` levels.
std::unique_ptr<PdfDirectObj> ResolvedArray(PdfEngine& engine, PdfDirectObj& array, int depth) {
    auto copy = std::make_unique<PdfDirectObj>("[]");
    for (const auto& element : array.GetElements()) {
        // The slot is appended before the element is looked at, so an element that resolves to
        // nothing still takes its place and later indices do not shift.
        PdfDirectObj& slot = copy->Append();
        PdfDirectObj* value = Resolve(engine, element.get());
        if (!value) continue;
        // Depth 0 suits the flat /Widths array, depth 1 the lists inside /W. An array nested
        // deeper is copied as it stands, its references unresolved.
        if (value->GetKind() == PdfDirectObj::kArray && depth > 0) {
            slot = *ResolvedArray(engine, *value, depth - 1);
        } else {
            slot = *value;
        }
    }
    return copy;
}

// The bytes 0x01 0x02 give 258. The caller must have checked that the range lies within the
// string; the cast to an unsigned byte stops values from 0x80 up from being sign-extended.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The compact outlines (the "CFF " table) of an OpenType program that has them; false for
// any other program, or a table directory that does not fit the program.
bool CompactTableOf(const std::string& program, std::string& out) {
    constexpr std::size_t kDirectory = 12;
    constexpr std::size_t kRecord = 16;
    if (program.size() < kDirectory || program.compare(0, 4, "OTTO") != 0) return false;
    const std::uint32_t tables = BigEndian(program, 4, 2);
    for (std::uint32_t i = 0; i < tables; ++i) {
        // Records follow the 12-byte directory header at 16 bytes each, so the third one (i = 2)
        // starts at byte 44.
        const std::size_t record = kDirectory + i * kRecord;
        if (record + kRecord > program.size()) return false;
        if (program.compare(record, 4, "CFF ") != 0) continue;
        const std::size_t offset = BigEndian(program, record + 8, 4);
        const std::size_t length = BigEndian(program, record + 12, 4);
        // Comparing the length with what is left after the offset avoids adding two numbers from
        // the file, a sum that could wrap where size_t has 32 bits.
        if (offset > program.size() || length > program.size() - offset) return false;
        out = program.substr(offset, length);
        return true;
    }
    return false;
}

// A compact font format program by its header: major version 1, a header of at least four
// bytes and an offset size of 1 to 4. No Type 1 ("%!", 0x80) or TrueType program (0, 't')
// begins so.
bool IsBareCompactProgram(const std::string& program) {
    if (program.size() < 4) return false;
    const auto byte = [&program](std::size_t at) { return static_cast<std::uint8_t>(program[at]); };
    return byte(0) == 1 && byte(2) >= 4 && byte(3) >= 1 && byte(3) <= 4;
}

// Cuts a Type 1 program to the segments its own markers bound: the clear text up to "eexec"
// and the white space after it, then the encrypted part, then the trailer of zeros through
// the last "cleartomark". A program in the segmented file layout keeps the segments its
// headers give. False when the program has no clear text before its "eexec" or nothing after
// it.
bool CutToType1Segments(std::string& program) {
    constexpr std::string_view kEexec = "eexec";
    constexpr std::string_view kMark = "cleartomark";
    constexpr std::string_view kSegmented = "\x80\x01";
    if (program.starts_with(kSegmented)) return true;
    if (!program.starts_with("%!")) return false;
    const std::size_t eexec = program.find(kEexec);
    if (eexec == std::string::npos) return false;
    const std::size_t encrypted = program.find_first_not_of(" \t\r\n", eexec + kEexec.size());
    if (encrypted == std::string::npos) return false;
    const std::size_t mark = program.rfind(kMark);
    // Whatever follows the last mark is dropped. Without a mark behind the start of the encrypted
    // part the program keeps its full length and still counts as cut.
    if (mark != std::string::npos && mark > encrypted) program.resize(mark + kMark.size());
    return true;
}

// A rectangle from an array of four numbers, normalised; empty when the array is not one.
v5r::Rect RectOf(PdfDirectObj* array) {
    double v[4] = {0, 0, 0, 0};
    if (!array || array->GetKind() != PdfDirectObj::kArray) return {};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!ElementNumber(*array, i, v[i])) return {};
    }
    return v5r::Rect::FromCorners(v[0], v[1], v[2], v[3]);
}

// A metric in thousandths as an integer, truncated; values beyond any real font are bounded so
// that the conversion stays defined.
std::int32_t Metric(double value) {
    constexpr double kLimit = 1e7;
    // The negated comparison also catches NaN, which would fail a plain "less than" test and reach
    // the conversion.
    if (!(value > -kLimit)) return static_cast<std::int32_t>(-kLimit);
    return static_cast<std::int32_t>(std::min(value, kLimit));
}

// Once the engine has stopped loading this is false even for an unavailable reference, so callers
// go on to resolve it instead of waiting for ever.
bool IsStillLoading(PdfEngine& engine, PdfDirectObj* entry) {
    return entry && entry->GetKind() == PdfDirectObj::kRef && !entry->IsRefObjectAvail() &&
           engine.IsLoading();
}

// The standard code, the index of the Latin rows of the built-in widths (StandardEncoding
// extended to the further glyphs of the standard code table), of a glyph given by its WinAnsi
// code (or ligature value); 0 when the table has no such glyph. The lowest code wins.
constexpr int kLastStandardCode = 335;

std::uint16_t StandardCodeOfWinCode(std::uint16_t win) {
    // The reverse table is built on the first call and shared by all fonts afterwards.
    static const std::map<std::uint16_t, std::uint16_t> codes = [] {
        std::map<std::uint16_t, std::uint16_t> made;
        v5r::FontEncoding standard;
        standard.SetMode(v5r::FontEncoding::kStandard);
        for (int code = kLastStandardCode - 1; code > 0; --code) {
            const std::uint16_t mapped = standard.ToStandardCode(static_cast<std::uint16_t>(code));
            // The loop counts down, so when two codes map to the same glyph the lower one is
            // written last and stays.
            if (mapped != 0) made[mapped] = static_cast<std::uint16_t>(code);
        }
        return made;
    }();
    auto found = codes.find(win);
    return found == codes.end() ? 0 : found->second;
}

}  // namespace

PdfFont::PdfFont(PdfDevice& device) : device_(device) {}

PdfFont::~PdfFont() { ReleaseGlyphImages(); }

void PdfFont::Init(PdfEngine& engine, PdfDirectObj& dict, const PdfMatrix& matrix,
                   std::int32_t mode, double strokeWidth, std::string key) {
    Assign(engine, dict);
    if (!encoding_ && programKind_ == kNoProgram && !builtIn_) {
        engine.Warn("PdfFont::Init() - Built-in font encoding not supported (" + name_ + ")");
    }
    matrix_ = matrix;
    mode_ = mode;
    // A stroke width is kept only for modes other than 0, so fonts in mode 0 all carry the same
    // width.
    strokeWidth_ = mode == 0 ? 0 : strokeWidth;
    key_ = std::move(key);
    // The test reads name_, which Assign fills in, and so has to come after it.
    if (encoding_) encoding_->SetHexGlyphNames(name_.find("MSTT") != std::string::npos);
}

void PdfFont::WaitForObjects(PdfEngine& engine, PdfDirectObj& dict) {
    if (!engine.IsLoading()) return;
    // A composite font keeps its widths and descriptor in its descendant, so that is what must
    // arrive; a simple font needs the two entries of its own dictionary.
    const bool composite = Text(engine, dict, "/Subtype") == "/Type0";
    const char* keys[] = {composite ? "/DescendantFonts" : "/Widths",
                          composite ? nullptr : "/FontDescriptor"};
    for (const char* key : keys) {
        // The raw entry is taken, not Entry(), because a resolved object would no longer show that
        // it was given by reference.
        PdfDirectObj* entry = key ? dict.Get(key) : nullptr;
        // The document's page readers bring the object in; once none runs, reading it is the
        // resolver's business.
        if (IsStillLoading(engine, entry)) engine.AwaitObject(entry);
    }
}

// The state that tells the routes apart is cleared first, because GetWidth and LoadEncoding choose
// by it. Exactly one route then runs, and a font with neither a special subtype nor a usable
// descriptor ends up on the built-in metrics.
void PdfFont::Assign(PdfEngine& engine, PdfDirectObj& dict) {
    WaitForObjects(engine, dict);
    dict_ = &dict;
    ready_ = descriptorRead_ = false;
    programKind_ = kNoProgram;
    baseName_ = Text(engine, dict, "/BaseFont");
    builtIn_ = nullptr;
    composite_ = type3_ = false;
    const std::string subtype = Text(engine, dict, "/Subtype");
    if (subtype == "/Type0") {
        AssignComposite(engine, dict);
    } else if (subtype == "/Type3") {
        AssignType3(engine, dict);
    } else if (PdfDirectObj* descriptor = Entry(engine, dict, "/FontDescriptor");
               descriptor && descriptor->GetKind() == PdfDirectObj::kDict) {
        // The order of these three calls matters: ReadCharRange sets the missing width to 0 and
        // ReadDescriptor then puts /MissingWidth in its place, while LoadEncoding decides by the
        // flags, character set and program kind that ReadDescriptor has found.
        ReadCharRange(dict);
        ReadDescriptor(engine, *descriptor);
        LoadEncoding(dict);
    } else {
        AssignBuiltIn(engine, dict);
    }
    // The descent is normally negative, so the ascent grows by the depth: 700 and -200 give 900.
    // Subtracting as doubles avoids integer overflow on extreme values from the file.
    if (flags_ & kSmallCapFlag) ascent_ = Metric(double(ascent_) - descent_);
}

void PdfFont::ReadCharRange(PdfDirectObj& dict) {
    PdfEngine* engine = device_.GetEngine();
    firstChar_ = Code(*engine, dict, "/FirstChar", 0);
    lastChar_ = Code(*engine, dict, "/LastChar", 255);
    missingWidth_ = 0;
    PdfDirectObj* widths = Entry(*engine, dict, "/Widths");
    // Resolving the references now lets SimpleWidth read plain numbers later, without an engine.
    widths_ = widths && widths->GetKind() == PdfDirectObj::kArray
                  ? ResolvedArray(*engine, *widths, 0)
                  : nullptr;
}

void PdfFont::AssignComposite(PdfEngine& engine, PdfDirectObj& dict) {
    // Set before anything is read: ReadDescriptor keeps the /DW width only for a composite font,
    // and LoadEncoding gives such a font no default base encoding.
    composite_ = true;
    // Two-byte codes are measured and drawn over their whole range.
    firstChar_ = 0;
    lastChar_ = 0xFFFF;
    missingWidth_ = 0;
    widths_.reset();
    PdfDirectObj* descendants = Entry(engine, dict, "/DescendantFonts");
    PdfDirectObj* descendant = nullptr;
    if (descendants && descendants->GetKind() == PdfDirectObj::kArray &&
        descendants->GetElementCount() > 0) {
        // Only the first descendant is used.
        descendant = Resolve(engine, &(*descendants)[0]);
    }
    if (descendant && descendant->GetKind() == PdfDirectObj::kDict) {
        PdfDirectObj* w = Entry(engine, *descendant, "/W");
        if (w && w->GetKind() == PdfDirectObj::kArray) widths_ = ResolvedArray(engine, *w, 1);
        missingWidth_ = Integer(engine, *descendant, "/DW", 1000);
        ReadCidToGidMap(engine, *descendant);
        PdfDirectObj* descriptor = Entry(engine, *descendant, "/FontDescriptor");
        if (descriptor && descriptor->GetKind() == PdfDirectObj::kDict)
            ReadDescriptor(engine, *descriptor);
    }
    // Without a descriptor there is no embedded program to wait for, so LoadFontProgram has
    // nothing left to do.
    if (!descriptorRead_) ready_ = true;
    LoadEncoding(dict);
}

void PdfFont::ReadCidToGidMap(PdfEngine& engine, PdfDirectObj& descendant) {
    cidToGid_.clear();
    PdfDirectObj* map = Entry(engine, descendant, "/CIDToGIDMap");
    // A name or a missing entry leaves the map empty, which GetGlyphIndex takes as glyph index
    // equal to CID. A stream that fails to decode ends the same way, after a warning.
    if (!map || map->GetKind() != PdfDirectObj::kStream) return;
    try {
        cidToGid_ = map->GetStream();
    } catch (const V5R_EXCEPTION& e) {
        engine.Warn(std::string("PdfFont::Assign() - ") + e.what());
        cidToGid_.clear();
    }
}

void PdfFont::AssignType3(PdfEngine& engine, PdfDirectObj& dict) {
    type3_ = true;
    name_ = Text(engine, dict, "/Name");
    dict.MarkUsed(PdfDirectObj::kDocumentView);
    // Thousandths are the default, and each element that is not a number keeps its own default.
    double m[6] = {0.001, 0, 0, 0.001, 0, 0};
    if (PdfDirectObj* matrix = Entry(engine, dict, "/FontMatrix");
        matrix && matrix->GetKind() == PdfDirectObj::kArray) {
        for (std::size_t i = 0; i < 6; ++i) ElementNumber(*matrix, i, m[i]);
    }
    fontMatrix_.Set(m[0], m[1], m[2], m[3], m[4], m[5]);
    // Takes a width from glyph space to thousandths: with a first matrix element of 0.01 the scale
    // is 10, and a glyph width of 50 counts as 500.
    widthScale_ = 1000 * m[0];
    type3BBox_ = RectOf(Entry(engine, dict, "/FontBBox"));
    // The box is in text space from here on, hence the factor 1000 wherever a metric is taken from
    // it below.
    bbox_ = fontMatrix_.TransformRect(type3BBox_);
    flags_ = 0;
    ReadCharRange(dict);
    missingWidth_ = 0;
    ascent_ = Metric(1000 * (bbox_.y + bbox_.height));
    descent_ = Metric(1000 * bbox_.y);
    capHeight_ = 1000;
    italicAngle_ = stemV_ = stemH_ = leading_ = 0;
    avgWidth_ = 1000;
    maxWidth_ = Metric(1000 * bbox_.width);
    xHeight_ = 1000;
    LoadEncoding(dict);
    programKind_ = kType3Program;
    // The glyphs are procedures, not a font program, so nothing remains to be loaded.
    ready_ = true;
}

void PdfFont::AssignBuiltIn(PdfEngine& engine, PdfDirectObj& dict) {
    builtIn_ = FindPdfStandardFont(baseName_);
    if (!builtIn_) {
        engine.Warn("PdfFont::Assign() - /FontDescriptor not found for " + baseName_);
        // An unknown name falls back on the first row of the table, so builtIn_ is set for the
        // rest of this method and for the width lookups.
        builtIn_ = &PdfStandardFonts()[0];
    }
    const PdfStandardFontMetrics& row = *builtIn_;
    flags_ = row.flags;
    name_ = row.name;
    ascent_ = row.ascent;
    // The rows give the descent as a depth below the baseline.
    descent_ = -std::abs(row.descent);
    capHeight_ = row.capHeight;
    italicAngle_ = row.italicAngle;
    stemV_ = row.stemV;
    stemH_ = row.stemH;
    avgWidth_ = row.avgWidth;
    leading_ = row.leading;
    maxWidth_ = row.maxWidth;
    xHeight_ = row.xHeight;
    firstChar_ = 0;
    missingWidth_ = 0;
    lastChar_ = row.lastChar;
    // The box runs from the descent up to the ascent: 700 and -200 give a height of 900 starting
    // at -200.
    bbox_ = v5r::Rect(0, descent_, maxWidth_, ascent_ - descent_);
    widths_.reset();
    // The encoding comes before the width table, because BuiltInWidth finds a code's glyph through
    // it.
    LoadBuiltInEncoding(dict);
    // Text measures a glyph at a time: one-byte codes look their width up in a table.
    for (std::uint32_t code = 0; code < builtInWidths_.size(); ++code)
        builtInWidths_[code] = BuiltInWidth(code);
    // Widths given in the file take precedence, so they are written over the computed table last.
    ReadOwnWidths(engine, dict);
    programKind_ = kNoProgram;
    ready_ = true;
}

// A /Widths array replaces the whole table, not just the codes it covers: a code outside
// /FirstChar to /LastChar, or one whose element is not a number, gets the missing width. Without
// such an array the built-in widths stay.
void PdfFont::ReadOwnWidths(PdfEngine& engine, PdfDirectObj& dict) {
    PdfDirectObj* widths = Entry(engine, dict, "/Widths");
    if (!widths || widths->GetKind() != PdfDirectObj::kArray) return;
    const std::unique_ptr<PdfDirectObj> resolved = ResolvedArray(engine, *widths, 0);
    const std::uint32_t first = Code(engine, dict, "/FirstChar", 0);
    const std::uint32_t last = Code(engine, dict, "/LastChar", 255);
    for (std::uint32_t code = 0; code < builtInWidths_.size(); ++code) {
        double width = 0;
        const bool given =
            code >= first && code <= last && ElementNumber(*resolved, code - first, width);
        // Halves round up, so 499.5 becomes 500. The range test stands before the subtraction,
        // which would wrap for a code below the first.
        builtInWidths_[code] = given ? Metric(std::floor(width + 0.5)) : missingWidth_;
    }
}

void PdfFont::LoadBuiltInEncoding(PdfDirectObj& dict) {
    PdfEngine& engine = *device_.GetEngine();
    PdfDirectObj* encoding = Entry(engine, dict, "/Encoding");
    PdfDirectObj standardName("/StandardEncoding");
    // Only rows marked as using the standard encoding get it as their default; a /BaseEncoding or
    // an encoding name from the file overrides it.
    PdfDirectObj* base = builtIn_->standardEncoding ? &standardName : nullptr;
    PdfDirectObj* differences = nullptr;
    if (encoding && encoding->GetKind() == PdfDirectObj::kName) {
        base = encoding;
    } else if (encoding && encoding->GetKind() == PdfDirectObj::kDict) {
        if (PdfDirectObj* named = Entry(engine, *encoding, "/BaseEncoding")) base = named;
        differences = Entry(engine, *encoding, "/Differences");
    }
    encoding_.reset();
    // With no base and no differences the font stays without an encoding, and BuiltInWidth and
    // GetDeviceCode then use the code itself.
    if (!base && !differences) return;
    encoding_ = std::make_unique<PdfFontEncoding>();
    encoding_->Init(base, differences, nullptr);
}

void PdfFont::ReadDescriptor(PdfEngine& engine, PdfDirectObj& descriptor) {
    descriptorRead_ = true;
    flags_ = static_cast<std::uint32_t>(Integer(engine, descriptor, "/Flags"));
    name_ = Text(engine, descriptor, "/FontName");
    bbox_ = RectOf(Entry(engine, descriptor, "/FontBBox"));
    ascent_ = Integer(engine, descriptor, "/Ascent");
    descent_ = Integer(engine, descriptor, "/Descent");
    // A zero here means either missing or written as 0, and both are replaced from the box: one
    // from -200 with height 900 gives an ascent of 700 and a descent of -200.
    if (ascent_ == 0) ascent_ = Metric(bbox_.y + bbox_.height);
    if (descent_ == 0) descent_ = Metric(bbox_.y);
    capHeight_ = Integer(engine, descriptor, "/CapHeight");
    italicAngle_ = Integer(engine, descriptor, "/ItalicAngle");
    stemV_ = Integer(engine, descriptor, "/StemV");
    stemH_ = Integer(engine, descriptor, "/StemH");
    avgWidth_ = Integer(engine, descriptor, "/AvgWidth");
    leading_ = Integer(engine, descriptor, "/Leading");
    maxWidth_ = Integer(engine, descriptor, "/MaxWidth");
    xHeight_ = Integer(engine, descriptor, "/XHeight");
    // AssignComposite has already stored /DW here, and a /MissingWidth in the descriptor must not
    // replace it.
    missingWidth_ = composite_ ? missingWidth_ : Integer(engine, descriptor, "/MissingWidth");
    charSet_ = Entry(engine, descriptor, "/CharSet");
    programKind_ = kNoProgram;
    for (std::int32_t kind = 1; kind <= 3 && programKind_ == kNoProgram; ++kind) {
        // This only notes that a program entry exists, without resolving it. The kind is
        // provisional until CopyProgram settles it, but it already tells LoadEncoding that the
        // font is embedded.
        if (descriptor.Get(kProgramKeys[kind - 1])) programKind_ = kind;
    }
    ready_ = programKind_ == kNoProgram;
    if (ready_) return;
    // A program that is still loading leaves ready_ false, which is what lets LoadFontProgram try
    // again later.
    if (!CopyProgram(engine, descriptor)) engine.RaiseRetry();
}

// Takes the first program entry that is not still loading, and returns false when none can be read
// yet.
bool PdfFont::CopyProgram(PdfEngine& engine, PdfDirectObj& descriptor) {
    for (std::int32_t kind = 1; kind <= 3; ++kind) {
        PdfDirectObj* entry = descriptor.Get(kProgramKeys[kind - 1]);
        if (!entry || IsStillLoading(engine, entry)) continue;
        programKind_ = kind;
        CopyProgramData(engine, *Resolve(engine, entry));
        // Also set when CopyProgramData refused the data: the font then counts as having no
        // program, and the bad one is not read again.
        ready_ = true;
        return true;
    }
    return false;
}

void PdfFont::CopyProgramData(PdfEngine& engine, PdfDirectObj& stream) {
    program_.clear();
    if (stream.GetKind() != PdfDirectObj::kStream) {
        programKind_ = kNoProgram;
        return;
    }
    // A Type 1 program carries its own segment markers, so lengths that cannot be right are
    // passed over for them.
    const bool type1 = programKind_ == kType1Program;
    // From here on a fault is fatal for other kinds of program, but for Type 1 it only means that
    // the lengths cannot be relied on.
    std::string fault = DeclaredLengthsFault(engine, stream);
    if (!fault.empty() && !type1) {
        engine.Warn(fault);
        programKind_ = kNoProgram;
        return;
    }
    try {
        const std::string& data = stream.GetStream();
        if (data.size() > kMaxProgramSize) {
            engine.Warn("PdfFont::LoadFontProgram() - Font program too large (" + name_ + ")");
            programKind_ = kNoProgram;
            return;
        }
        program_ = data;
        // Lengths that are plausible in themselves may still add up to more than the decoded data,
        // which counts as a fault too.
        if (type1 && fault.empty() && DeclaredLengths(engine, stream) > program_.size())
            fault = "PdfFont::LoadFontProgram() - Invalid font program length (" + name_ + ")";
        // Only a Type 1 program gets here with a fault. It is refused, with the warning, only when
        // its own markers cannot bound it either.
        if (!fault.empty() && !CutToType1Segments(program_)) {
            engine.Warn(fault);
            program_.clear();
            programKind_ = kNoProgram;
            return;
        }
        ReadCompactOutlines();
    } catch (const V5R_EXCEPTION& e) {
        engine.Warn(std::string("PdfFont::LoadFontProgram() - ") + e.what());
        programKind_ = kNoProgram;
    }
}

// Classifies the program by its bytes, whatever key it was stored under. A bare compact program is
// kept whole, an OpenType one is reduced to its compact table, and any other keeps the kind and
// bytes it had.
void PdfFont::ReadCompactOutlines() {
    std::string cff;
    if (IsBareCompactProgram(program_)) {
        programKind_ = kCompactProgram;
        return;
    }
    if (!CompactTableOf(program_, cff)) return;
    program_ = std::move(cff);
    programKind_ = kCompactProgram;
}

// Missing or non-numeric lengths count as 0, and adding up doubles keeps three large values from
// overflowing.
double PdfFont::DeclaredLengths(PdfEngine& engine, PdfDirectObj& stream) {
    double total = 0;
    for (const char* key : {"/Length1", "/Length2", "/Length3"}) {
        PdfDirectObj* value = Entry(engine, stream, key);
        total += value && value->IsNumber() ? value->GetReal() : 0;
    }
    return total;
}

std::string PdfFont::DeclaredLengthsFault(PdfEngine& engine, PdfDirectObj& stream) const {
    for (const char* key : {"/Length1", "/Length2", "/Length3"}) {
        PdfDirectObj* value = Entry(engine, stream, key);
        const double length = value && value->IsNumber() ? value->GetReal() : 0;
        // Each length is tested by itself, since a negative one could vanish in the sum: 500, -100
        // and 0 add up to a harmless-looking 400. The negated comparison refuses NaN as well.
        if (!(length >= 0))
            return "PdfFont::LoadFontProgram() - Invalid font program length (" + name_ + ")";
    }
    if (DeclaredLengths(engine, stream) > static_cast<double>(kMaxProgramSize))
        return "PdfFont::LoadFontProgram() - Font program too large (" + name_ + ")";
    return {};
}

// Finishes what ReadDescriptor had to leave open, starting again from the dictionary kept by
// Assign. It does nothing once ready_ is set, so it can be called repeatedly.
void PdfFont::LoadFontProgram(PdfEngine& engine) {
    if (ready_ || !dict_) return;
    PdfDirectObj* descriptor = Entry(engine, *dict_, "/FontDescriptor");
    if (composite_) {
        PdfDirectObj* descendants = Entry(engine, *dict_, "/DescendantFonts");
        PdfDirectObj* descendant = descendants && descendants->GetKind() == PdfDirectObj::kArray &&
                                           descendants->GetElementCount() > 0
                                       ? Resolve(engine, &(*descendants)[0])
                                       : nullptr;
        descriptor = descendant ? Entry(engine, *descendant, "/FontDescriptor") : nullptr;
    }
    if (!descriptor || descriptor->GetKind() != PdfDirectObj::kDict) return;
    if (!CopyProgram(engine, *descriptor)) {
        engine.RaiseRetry();
        return;
    }
    // Whatever was made while the program was missing does not show its glyphs, so both caches are
    // dropped and filled again at the next use.
    ReleaseDeviceFont();
    ReleaseGlyphImages();
}

void PdfFont::LoadEncoding(PdfDirectObj& dict) {
    PdfEngine& engine = *device_.GetEngine();
    encoding_ = std::make_unique<PdfFontEncoding>();
    PdfDirectObj* encoding = Entry(engine, dict, "/Encoding");
    PdfDirectObj* base = nullptr;
    PdfDirectObj* differences = nullptr;
    if (encoding && encoding->GetKind() == PdfDirectObj::kName) {
        base = encoding;
    } else if (encoding && encoding->GetKind() == PdfDirectObj::kDict) {
        base = Entry(engine, *encoding, "/BaseEncoding");
        differences = Entry(engine, *encoding, "/Differences");
    }
    identityH_ = base && base->GetText() == "/Identity-H";
    // Recorded before the default base is chosen below, so it tells only whether the dictionary
    // itself names an encoding.
    encodingNamed_ = base || differences;
    // A Latin face drawn by a substitute has no built-in encoding of its own to fall back on:
    // its codes are the standard code table's.
    PdfDirectObj standardName("/StandardEncoding");
    // Every condition has to hold: no base named, no character set, a simple font that is not Type
    // 3, no embedded program and no symbolic flag. Differences alone do not prevent the default,
    // they are applied on top of it.
    if (!base && !charSet_ && !type3_ && !composite_ && programKind_ == kNoProgram &&
        (flags_ & kSymbolicFlag) == 0) {
        base = &standardName;
    }
    if (!identityH_) {
        // The character set is passed only when there is no base encoding to start from.
        encoding_->Init(base, differences, base ? nullptr : charSet_);
        return;
    }
    try {
        // Under Identity-H the codes need no encoding vector, and /ToUnicode is the only source of
        // characters. If reading it fails, the font is kept and a warning is given.
        encoding_->InitToUnicode(Entry(engine, dict, "/ToUnicode"));
    } catch (const V5R_EXCEPTION& e) {
        engine.Warn(std::string("PdfFont::LoadEncoding() - ") + e.what());
    }
}

// The range test comes first because SimpleWidth subtracts firstChar_ from an unsigned code.
// Built-in codes beyond the precomputed table are worked out on each call.
std::int32_t PdfFont::GetWidth(std::uint32_t code) const {
    if (code < firstChar_ || code > lastChar_) return missingWidth_;
    if (builtIn_) return code < builtInWidths_.size() ? builtInWidths_[code] : BuiltInWidth(code);
    if (composite_) return CompositeWidth(code);
    return SimpleWidth(code);
}

std::int32_t PdfFont::BuiltInWidth(std::uint32_t code) const {
    const auto narrow = static_cast<std::uint16_t>(code);
    // Rows without the standard encoding, fonts without an encoding and codes above one byte are
    // looked up by the code itself.
    if (!builtIn_->standardEncoding || !encoding_ || code > 0xFF) return builtIn_->Width(narrow);
    // The Latin rows are indexed by standard code: the code's glyph gives it.
    if (const std::uint16_t standard = StandardCodeOfWinCode(encoding_->ToStandardCode(narrow))) {
        return builtIn_->Width(standard);
    }
    // The code's glyph has no standard code, so the name given to it in the differences decides.
    const v5r::FontEncoding::Differences* differences = encoding_->GetDifferences();
    const std::string* glyph = nullptr;
    if (differences) {
        auto found = differences->find(narrow);
        if (found != differences->end()) glyph = &found->second;
    }
    if (!glyph) {
        // Without a name the row is read by the code only when the base is the standard encoding,
        // where code and row index agree.
        return encoding_->GetMode() == v5r::FontEncoding::kStandard ? builtIn_->Width(narrow)
                                                                    : missingWidth_;
    }
    // A code named .notdef keeps the width the metrics give its code.
    if (*glyph == ".notdef") return builtIn_->Width(narrow);
    // Ligatures have no code of their own in the rows (the standard code of fi and fl is their
    // two characters, the ff ligatures have none): they are measured by name.
    if (const std::uint16_t width = builtIn_->LigatureWidth(*glyph)) return width;
    return missingWidth_;
}

std::int32_t PdfFont::SimpleWidth(std::uint32_t code) const {
    double width = 0;
    // With a first character of 32, code 65 reads element 33. An array shorter than the range
    // gives the missing width for the rest.
    if (!widths_ || !ElementNumber(*widths_, code - firstChar_, width)) return missingWidth_;
    if (type3_) return Metric(width * widthScale_);
    return Metric(std::floor(width + 0.5));
}

// Walks /W, which mixes two forms: a first code with a list of widths, and a first code, a last
// code and one width. In [10 [500 600] 20 30 700], code 11 finds 600 in the list, code 25 falls in
// the range and gives 700, and code 40 gets the missing width.
std::int32_t PdfFont::CompositeWidth(std::uint32_t code) const {
    if (!widths_) return missingWidth_;
    const PdfDirectObj& w = *widths_;
    const std::size_t count = w.GetElementCount();
    double first = 0;
    // The ranges may come in any order: each is looked at.
    for (std::size_t i = 0; i + 1 < count && ElementNumber(w, i, first);) {
        const PdfDirectObj* next = w.GetElements()[i + 1].get();
        if (next && next->GetKind() == PdfDirectObj::kArray) {
            // The difference is a double, so a code below the first gives a negative index, not a
            // wrapped one.
            const double index = code - first;
            double width = 0;
            if (index >= 0 && index < next->GetElementCount()) {
                return ElementNumber(*next, static_cast<std::size_t>(index), width) ? Metric(width)
                                                                                    : missingWidth_;
            }
            i += 2;
            continue;
        }
        double last = 0;
        double width = 0;
        // After a malformed entry it is unclear where the next one starts, so the search ends
        // here.
        if (!ElementNumber(w, i + 1, last) || !ElementNumber(w, i + 2, width)) return missingWidth_;
        if (code >= first && code <= last) return Metric(width);
        i += 3;
    }
    return missingWidth_;
}

// The width is in thousandths and matrix_ takes those to the target space: with a horizontal
// element of 0.012, a width of 500 advances by 6. Being a vector, it ignores the translation.
v5r::Point PdfFont::GetAdvanceVector(std::uint32_t code) const {
    return matrix_.TransformVector({static_cast<double>(GetWidth(code)), 0});
}

double PdfFont::GetAdvance(std::uint32_t code) const {
    const v5r::Point v = GetAdvanceVector(code);
    return std::hypot(v.x, v.y);
}

void PdfFont::ShortenVerticalMetrics() {
    // The flag makes further calls do nothing; otherwise an ascent of 900 would become 300 and
    // then 100.
    if (verticalMetricsShortened_) return;
    verticalMetricsShortened_ = true;
    ascent_ /= 3;
    descent_ /= 3;
}

double PdfFont::GetScaleX() const {
    if (!matrix_.HasRotationOrSkew()) return std::fabs(1000 * matrix_.a());
    // Under rotation or skew one matrix element is not enough, so the length of the transformed em
    // is measured.
    const v5r::Point v = matrix_.TransformVector({1000, 0});
    return std::hypot(v.x, v.y);
}

double PdfFont::GetScaleY() const {
    if (!matrix_.HasRotationOrSkew()) return std::fabs(1000 * matrix_.d());
    const v5r::Point v = matrix_.TransformVector({0, 1000});
    return std::hypot(v.x, v.y);
}

double PdfFont::GetEmSize() const {
    if (!matrix_.HasRotationOrSkew()) return matrix_.a() <= matrix_.d() ? GetScaleY() : GetScaleX();
    return GetScaleY();
}

std::uint16_t PdfFont::GetWinAnsiChar(std::uint32_t code) const {
    if (encoding_) return encoding_->MapCode(code);
    PdfEngine* engine = device_.GetEngine();
    if (engine) {
        char text[64];
        std::snprintf(text, sizeof text, " : %u)", code);
        engine->Warn("PdfFont::GetWinAnsiChar() - No font encoding vector for (" + name_ + text);
    }
    return static_cast<std::uint16_t>(code);
}

void PdfFont::DrawChar(double x, double y, std::uint32_t code, PdfDevice& device) {
    if (code < firstChar_ || code > lastChar_) return;
    if (!deviceFont_) device.InitFont(*this);
    device.DrawGlyph(*this, static_cast<std::int32_t>(code), x, y);
}

std::uint32_t PdfFont::GetDeviceCode(std::uint32_t code) const {
    if (identityH_ || !encoding_ || code > 0xFFFF) return code;
    const std::uint16_t mapped = encoding_->MapCodeByName(static_cast<std::uint16_t>(code));
    // Zero means that the encoding has no answer by name, and the code then stands for itself.
    return mapped != 0 ? mapped : code;
}

// The map holds two bytes per CID, high byte first: CID 5 reads bytes 10 and 11, and 0x01 0x2C
// there give glyph 300. A CID whose pair is not wholly inside the map gives glyph 0.
std::uint32_t PdfFont::GetGlyphIndex(std::uint32_t cid) const {
    if (cidToGid_.empty()) return cid;
    const std::size_t at = static_cast<std::size_t>(cid) * 2;
    if (at + 1 >= cidToGid_.size()) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(cidToGid_[at]) << 8 |
                                      static_cast<std::uint8_t>(cidToGid_[at + 1]));
}

PdfImage* PdfFont::GetGlyphImage(std::uint32_t code) {
    if (code < firstChar_ || code > lastChar_) return nullptr;
    auto found = glyphImages_.find(code);
    // A null image is cached too, so a glyph that failed once is not attempted again on each use.
    if (found != glyphImages_.end()) return found->second.get();
    // Nothing is cached on this exit, so the code can still get its image from an outer level.
    if (type3_ && Type3NestingFull(code)) return nullptr;
    std::unique_ptr<PdfImage> image;
    if (type3_) {
        try {
            image = GetCharType3(code);
        } catch (const V5R_EXCEPTION& e) {
            // A damaged glyph procedure loses its glyph, not the page.
            device_.GetEngine()->Warn(std::string(e.what()) + " - " + name_);
        }
    } else {
        if (!deviceFont_) device_.InitFont(*this);
        if (!deviceFont_) return nullptr;
        image.reset(device_.GetGlyphImage(*this, static_cast<std::int32_t>(GetDeviceCode(code))));
    }
    if (image) {
        // The device prepares its form of the image before the pixel data are freed, so the order
        // of these calls must stay.
        device_.PrepareImage(*image);
        image->FreeRGB();
        image->FreeSamples();
    }
    std::unique_ptr<PdfImage>& entry = glyphImages_[code];
    // A Type 3 glyph that shows itself has entered its code from deeper in the nesting while
    // it was rendered: this fuller image replaces that one.
    if (entry) device_.ReleaseImageKeyed(*entry);
    entry = std::move(image);
    return entry.get();
}

void PdfFont::ReleaseGlyphImages() {
    for (auto& [code, image] : glyphImages_) {
        // The device lets go of each image before the map destroys it; cached failures are null
        // and are skipped.
        if (image) device_.ReleaseImageKeyed(*image);
    }
    glyphImages_.clear();
    coloredGlyphs_.clear();
}

void PdfFont::ReleaseDeviceFont() {
    if (!deviceFont_) return;
    device_.ReleaseFont(*this);
    // Clearing the pointer makes the next drawing set the device font up again.
    deviceFont_ = nullptr;
}

// The device's resources go first, while the font still holds its data. Afterwards GetWidth finds
// neither a row nor widths and answers with the missing width.
void PdfFont::Release() {
    ReleaseDeviceFont();
    ReleaseGlyphImages();
    widths_.reset();
    program_.clear();
    program_.shrink_to_fit();
    cidToGid_.clear();
    encoding_.reset();
    builtIn_ = nullptr;
    composite_ = type3_ = identityH_ = false;
}

// Judges by the dictionaries alone, resolving references for view 0 and using no engine. Any
// broken link on the way to the first descendant's descriptor gives false. The presence of
// /FontFile2 is enough; the program itself is not opened.
bool PdfFont::IsTrueTypeCID(PdfDirectObj& dict) {
    auto resolve = [](PdfDirectObj* object) { return object ? object->GetRefObject(0) : nullptr; };
    PdfDirectObj* subtype = resolve(dict.Get("/Subtype"));
    if (!subtype || subtype->GetText() != "/Type0") return false;
    PdfDirectObj* descendants = resolve(dict.Get("/DescendantFonts"));
    if (!descendants || descendants->GetKind() != PdfDirectObj::kArray ||
        descendants->GetElementCount() == 0) {
        return false;
    }
    PdfDirectObj* descendant = resolve(&(*descendants)[0]);
    if (!descendant || descendant->GetKind() != PdfDirectObj::kDict) return false;
    PdfDirectObj* descriptor = resolve(descendant->Get("/FontDescriptor"));
    return descriptor && descriptor->GetKind() == PdfDirectObj::kDict &&
           descriptor->Get("/FontFile2");
}
