/*
 * Loads fonts into one shared engine and caches them by key with a reference count. A request with
 * a usable embedded program is loaded from memory, compact programs being converted to Type 1
 * first; other requests get a substitute file chosen by flags and font name. Substitute files sit
 * in slots by family and style, and default ones are looked up only when a slot is first needed.
 * Ordinary instances just count users: the first creates the shared manager and the last to go
 * deletes it. One static lock guards the engine, the cache and the slots.
 */
#include "pdf/devices/DTypeMgr.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "pdf/devices/CffConverter.h"
#include "pdf/devices/SubstituteFontFiles.h"
#include "support/core/FontEncoding.h"
#include "support/core/V5R_Exception.h"

namespace dt = platform::dtype;

// Recursive because locked methods call one another: GetFontMatrix calls GetFont, which calls
// GetFontEmb, and each takes the lock again.
std::recursive_mutex DTypeMgr::lock_;
DTypeMgr* DTypeMgr::shared_ = nullptr;
std::int32_t DTypeMgr::users_ = 0;

namespace {

constexpr std::int32_t kEngineMemory = 2048000;

struct NameStyle {
    bool bold = false;
    bool italic = false;
    bool mono = false;
};

// The style words of a base font name, after any subset tag ("ABCDEF+"), in any case.
NameStyle StyleOfName(std::string_view name) {
    // Dropping the tag keeps its letters from counting as a style: "HEAVYX+Times" is not bold. A
    // plus sign anywhere but at index 6 is left alone.
    if (const auto plus = name.find('+'); plus == 6) name.remove_prefix(plus + 1);
    std::string lower(name);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which plain char can hold for non-ASCII bytes.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    return {has("bold") || has("black") || has("heavy"), has("italic") || has("oblique"),
            has("courier") || has("mono")};
}

// The installed file a slot of the default substitutes resolves through, and whether the
// serif regular face fills the slot when that file resolves to nothing (as it fills every
// empty slot but the serif styles, which take their own files last).
struct InstalledFace {
    const char* file;
    bool serifWhenMissing;
};

InstalledFace InstalledFaceOf(DTypeMgr::Slot slot) {
    switch (slot) {
        case DTypeMgr::kSerifRegular:
            return {"times.ttf", false};
        case DTypeMgr::kSerifBold:
            return {"timesbd.ttf", false};
        case DTypeMgr::kSerifItalic:
            return {"timesi.ttf", false};
        case DTypeMgr::kSerifBoldItalic:
            return {"timesbi.ttf", false};
        case DTypeMgr::kSansBold:
            return {"arialbd.ttf", true};
        case DTypeMgr::kSansItalic:
            return {"ariali.ttf", true};
        case DTypeMgr::kSansBoldItalic:
            return {"arialbi.ttf", true};
        case DTypeMgr::kMonoRegular:
            return {"cour.ttf", true};
        case DTypeMgr::kMonoBold:
            return {"courbd.ttf", true};
        case DTypeMgr::kMonoItalic:
            return {"couri.ttf", true};
        case DTypeMgr::kMonoBoldItalic:
            return {"courbi.ttf", true};
        // Takes the regular sans slot and the script slots, which have no file of their own here.
        default:
            return {"arial.ttf", true};
    }
}

}  // namespace

// Instance and the public constructor call this with lock_ held. If Init throws, the unique_ptr
// destroys the manager and shared_ stays null, so a later call can try again.
DTypeMgr* DTypeMgr::CreateShared() {
    // Built and set up before it is published, so no caller sees a half-made manager.
    auto manager = std::unique_ptr<DTypeMgr>(new DTypeMgr(Shared{}));
    manager->Init();
    shared_ = manager.release();
    return shared_;
}

// Does not count as a user, so the pointer is good only until the last ordinary instance is
// destroyed.
DTypeMgr* DTypeMgr::Instance() {
    std::lock_guard guard(lock_);
    return shared_ ? shared_ : CreateShared();
}

DTypeMgr::DTypeMgr() {
    std::lock_guard guard(lock_);
    if (!shared_) CreateShared();
    ++users_;
}

DTypeMgr::DTypeMgr(Shared) : isShared_(true) {}

DTypeMgr::~DTypeMgr() {
    std::lock_guard guard(lock_);
    // The shared manager is not a user and must leave users_ alone. The delete below runs this
    // destructor again under the same lock and ends in this branch. Fonts go before the engine,
    // since removing them needs its handle.
    if (isShared_) {
        RemoveAllFonts();
        if (engine_) dt::f_exit(engine_);
        return;
    }
    if (--users_ > 0 || !shared_) return;
    delete shared_;
    shared_ = nullptr;
}

void DTypeMgr::StartEngine() {
    if (engine_) return;
    const std::uint8_t reserved[20] = {};
    dt::f_ini_min(&engine_, kEngineMemory, reserved);
    dt::f_new_dvc(engine_, 1.0);
    dt::f_set_clp(engine_, 0, 0, 0, 0, 0);
    dt::f_set_hnt(engine_, 0);
}

void DTypeMgr::Init() { StartEngine(); }

// Two empty candidate lists make ChooseSubstitutes mark the slots as pending without looking up an
// installed file.
void DTypeMgr::EnsureSubstitutes() {
    std::lock_guard guard(lock_);
    if (!substitutesChosen_) ChooseSubstitutes({}, {});
}

void DTypeMgr::ChooseSubstitutes(const std::vector<std::string>& sansCandidates,
                                 const std::vector<std::string>& serifCandidates) {
    std::lock_guard guard(lock_);
    substitutes_ = {};
    pending_ = {};
    // Must be set before SetSansFont and SetSerifFont are called below: they call
    // EnsureSubstitutes, which would otherwise start the choice over from inside itself.
    substitutesChosen_ = true;
    const auto firstExisting = [](const std::vector<std::string>& candidates) {
        for (const std::string& path : candidates) {
            std::error_code error;
            // The overload with an error code does not throw on a file system error; such a path
            // just counts as missing.
            if (std::filesystem::exists(path, error)) return path;
        }
        return std::string();
    };
    const std::string sans = firstExisting(sansCandidates);
    const std::string serif = firstExisting(serifCandidates);
    if (sans.empty() && serif.empty()) {
        pending_.fill(true);
        return;
    }
    const auto installed = [this](Slot slot, const char* file) {
        substitutes_[slot] = {ResolveSubstituteFontFile(file), dt::kFormatTrueType};
    };
    if (!sans.empty()) {
        // The slots are empty at this point, so this fills the mono, script and serif slots too.
        // The serif step below then replaces the serif ones.
        SetSansFont(dt::kFormatType1, sans);
    } else {
        SetSansFont(dt::kFormatTrueType, ResolveSubstituteFontFile("arial.ttf"));
        installed(kSansBold, "arialbd.ttf");
        installed(kSansItalic, "ariali.ttf");
        installed(kSansBoldItalic, "arialbi.ttf");
        installed(kMonoRegular, "cour.ttf");
        installed(kMonoBold, "courbd.ttf");
        installed(kMonoItalic, "couri.ttf");
        installed(kMonoBoldItalic, "courbi.ttf");
    }
    if (!serif.empty()) {
        SetSerifFont(dt::kFormatType1, serif);
    } else {
        // This also fills slots still empty after the sans step. The serif styles are set
        // afterwards, so a missing style file leaves its slot empty and ChooseSlot falls back to
        // the regular serif face.
        SetSerifFont(dt::kFormatTrueType, ResolveSubstituteFontFile("times.ttf"));
        installed(kSerifBold, "timesbd.ttf");
        installed(kSerifItalic, "timesi.ttf");
        installed(kSerifBoldItalic, "timesbi.ttf");
    }
}

// Looks up a pending slot's file on first use and returns a reference into substitutes_. The mark
// is cleared even when nothing is found, so a failed lookup is not repeated and the path stays
// empty.
DTypeMgr::Substitute& DTypeMgr::Face(Slot slot) {
    Substitute& face = substitutes_.at(slot);
    if (!pending_[slot]) return face;
    pending_[slot] = false;
    const InstalledFace installed = InstalledFaceOf(slot);
    std::string path = ResolveSubstituteFontFile(installed.file);
    if (path.empty() && installed.serifWhenMissing) path = ResolveSubstituteFontFile("times.ttf");
    face = {std::move(path), dt::kFormatTrueType};
    return face;
}

void DTypeMgr::ResolvePending() {
    for (std::size_t slot = 0; slot < pending_.size(); ++slot) Face(static_cast<Slot>(slot));
}

void DTypeMgr::SetFamily(int format, const std::string& path, std::initializer_list<Slot> slots) {
    // Pending slots must be settled first, or a later Face call would overwrite the path set here.
    // It also shows which slots are truly empty and so may be filled below.
    ResolvePending();
    for (Slot slot : slots) substitutes_[slot] = {path, format};
    for (Substitute& slot : substitutes_) {
        if (slot.path.empty()) slot = {path, format};
    }
}

void DTypeMgr::SetSansFont(int format, const std::string& path) {
    std::lock_guard guard(lock_);
    // The defaults must be chosen before the family is set; a first choice made later would clear
    // it again.
    EnsureSubstitutes();
    SetFamily(format, path, {kSansRegular, kSansBold, kSansItalic, kSansBoldItalic});
}

void DTypeMgr::SetSerifFont(int format, const std::string& path) {
    std::lock_guard guard(lock_);
    EnsureSubstitutes();
    SetFamily(format, path, {kSerifRegular, kSerifBold, kSerifItalic, kSerifBoldItalic});
}

// Returns a copy, so the caller can use it after the lock is released, even if the slots change.
DTypeMgr::Substitute DTypeMgr::GetSubstitute(Slot slot) {
    std::lock_guard guard(lock_);
    EnsureSubstitutes();
    return Face(slot);
}

DTypeMgr::Substitute DTypeMgr::GetSubstituteFor(std::uint32_t flags, std::string_view baseName) {
    std::lock_guard guard(lock_);
    return ChooseSlot(flags, baseName);
}

// Adds a reference when the key is cached and answers -1 otherwise. The caller must hold the lock.
dt::DtId DTypeMgr::Share(const std::string& key) {
    auto found = fonts_.find(key);
    if (found == fonts_.end()) return -1;
    ++found->second.references;
    return found->second.id;
}

// A failure to load an embedded program is thrown to the caller; it does not lead to a substitute.
dt::DtId DTypeMgr::GetFont(const FontRequest& font) {
    std::lock_guard guard(lock_);
    const bool embedded = !font.type3 && font.program != FontRequest::Program::kNone && font.usable;
    return embedded ? GetFontEmb(font) : GetFontSub(font);
}

// Embedded and substitute fonts share one cache, so a key already loaded as a substitute gets that
// font back.
dt::DtId DTypeMgr::GetFontEmb(const FontRequest& font) {
    std::lock_guard guard(lock_);
    const dt::DtId cached = Share(font.key);
    return cached >= 0 ? cached : LoadEmbedded(font);
}

dt::DtId DTypeMgr::LoadEmbedded(const FontRequest& font) {
    if (font.bytes.size() > kMaxProgramBytes)
        throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontEmb()");
    CachedFont entry;
    int format = dt::kFormatType1;
    switch (font.program) {
        case FontRequest::Program::kType1:
            entry.buffer.assign(font.bytes.begin(), font.bytes.end());
            break;
        case FontRequest::Program::kTrueType:
            entry.buffer.assign(font.bytes.begin(), font.bytes.end());
            format = dt::kFormatTrueType;
            break;
        case FontRequest::Program::kCompact: {
            const v5r::FontEncoding none;
            // With programEncoding set, an empty encoding is passed so that the program's own
            // decides the codes. The converter keeps a reference to it, so none must live as long
            // as the converter. The format stays Type 1, which is what Convert produces.
            const v5r::FontEncoding* encoding = font.programEncoding ? &none : font.encoding;
            if (!encoding) throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontEmb()");
            CffConverter converter(*encoding, font.bytes, font.composite);
            entry.buffer = converter.Convert();
            const auto& m = converter.Matrix();
            // Keeps the four scaling values with the middle two swapped and drops the two offsets.
            entry.matrix = {m[0], m[2], m[1], m[3]};
            break;
        }
        case FontRequest::Program::kNone:
            throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontEmb()");
    }
    int keep = 0;
    entry.id = dt::f_new_fnt_mem(engine_, format, entry.buffer.data(), entry.buffer.size(), &keep);
    if (entry.id < 0) throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontEmb()");
    // The engine reports through keep whether it goes on reading the buffer. If so, the bytes must
    // live as long as the font, and the entry is moved into the cache so that their address stays
    // the same.
    if (!keep) entry.buffer = {};
    entry.references = 1;
    const dt::DtId id = entry.id;
    fonts_.insert_or_assign(font.key, std::move(entry));
    return id;
}

// Tries script, fixed pitch, serif and then sans, going on to the next family when one has no
// file. Flags and name words count equally: "Courier-Bold" with no flags takes the bold mono slot.
// Bold wins over italic when both are wanted but no bold italic file exists.
const DTypeMgr::Substitute& DTypeMgr::ChooseSlot(std::uint32_t flags, std::string_view baseName) {
    EnsureSubstitutes();
    const NameStyle named = StyleOfName(baseName);
    const bool bold = (flags & kForceBold) != 0 || named.bold;
    const bool italic = (flags & kItalic) != 0 || named.italic;
    const auto filled = [this](Slot slot) { return !Face(slot).path.empty(); };
    // The most specific filled slot of a family: bold italic, bold or italic, regular.
    const auto family = [&](Slot regular, Slot boldSlot, Slot italicSlot,
                            Slot boldItalic) -> const Substitute* {
        if (bold && italic && filled(boldItalic)) return &Face(boldItalic);
        if (bold && filled(boldSlot)) return &Face(boldSlot);
        if (italic && filled(italicSlot)) return &Face(italicSlot);
        return filled(regular) ? &Face(regular) : nullptr;
    };
    if (flags & kScript) {
        if (bold && filled(kScriptBold)) return Face(kScriptBold);
        if (filled(kScriptRegular)) return Face(kScriptRegular);
    }
    if ((flags & kFixedPitch) || named.mono) {
        if (const auto* face = family(kMonoRegular, kMonoBold, kMonoItalic, kMonoBoldItalic))
            return *face;
    }
    if (flags & kSerif) {
        if (const auto* face = family(kSerifRegular, kSerifBold, kSerifItalic, kSerifBoldItalic))
            return *face;
    }
    const auto* face = family(kSansRegular, kSansBold, kSansItalic, kSansBoldItalic);
    // May return a slot with an empty path, which LoadSubstitute has to check.
    return face ? *face : Face(kSansRegular);
}

// The first pair splits 512 by average width: 500 gives 256 and 256. A width of 0 means unknown
// and keeps 384 and 128, the split for a width of 250. Both parts are truncated, so they can add
// up to 511, as 600 gives 204 and 307.
std::array<std::int32_t, 4> DTypeMgr::MultipleMasterDesign(double avgWidth, bool forceBold) {
    std::array<std::int32_t, 4> design{384, 128, forceBold ? 128 : 384, forceBold ? 384 : 128};
    if (avgWidth != 0) {
        const double v = avgWidth * 0.001 * 512;
        design[0] = static_cast<std::int32_t>(std::trunc(512 - v));
        design[1] = static_cast<std::int32_t>(std::trunc(v));
    }
    return design;
}

dt::DtId DTypeMgr::GetFontSub(const FontRequest& font) {
    std::lock_guard guard(lock_);
    const dt::DtId cached = Share(font.key);
    return cached >= 0 ? cached : LoadSubstitute(font);
}

dt::DtId DTypeMgr::LoadSubstitute(const FontRequest& font) {
    const Substitute& substitute = ChooseSlot(font.flags, font.baseName);
    if (substitute.path.empty()) throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontSub()");
    dt::DtId id = dt::f_new_fnt(engine_, substitute.format, substitute.path.c_str(), 1);
    if (id < 0) throw V5R_EXCEPTION("DTypeMgr::Instance()->GetFontSub()");
    if (dt::f_inf_fnt_dim(engine_, id) == dt::kMultipleMaster) {
        const auto design = MultipleMasterDesign(font.avgWidth, (font.flags & kForceBold) != 0);
        // The instance made for this width and weight replaces the id, so the cache holds the
        // instance. Only the flag makes it bold here, not the font name.
        id = dt::f_mak_fnt(engine_, id, design.data());
    }
    CachedFont entry;
    entry.id = id;
    entry.references = 1;
    fonts_.insert_or_assign(font.key, std::move(entry));
    return id;
}

DTypeMgr::FontMatrix DTypeMgr::GetFontMatrix(const FontRequest& font) {
    std::lock_guard guard(lock_);
    if (!fonts_.count(font.key)) {
        GetFont(font);
        // Gives back the reference GetFont took, as asking for a matrix does not make the caller
        // an owner. The font stays cached with a count of 0, ready for a later GetFont.
        --fonts_.at(font.key).references;
    }
    auto found = fonts_.find(font.key);
    return found == fonts_.end() ? FontMatrix{0.001, 0, 0, 0.001} : found->second.matrix;
}

void DTypeMgr::ReleaseFont(const std::string& key) {
    std::lock_guard guard(lock_);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) return;
    if (--found->second.references > 0) return;
    // The engine must let go of the font before the entry is erased, because the entry may own the
    // bytes the engine reads. An unknown key is ignored.
    dt::f_rmv_fnt(engine_, found->second.id);
    fonts_.erase(found);
}

// Removes fonts whatever their counts, so ids handed out earlier are no longer valid.
void DTypeMgr::RemoveAllFonts() {
    std::lock_guard guard(lock_);
    for (auto& [key, font] : fonts_) dt::f_rmv_fnt(engine_, font.id);
    fonts_.clear();
}

// Answers -1 for a key that is not cached, which differs from 0 for a font loaded only for its
// matrix.
std::int32_t DTypeMgr::GetReferenceCount(const std::string& key) const {
    std::lock_guard guard(lock_);
    auto found = fonts_.find(key);
    return found == fonts_.end() ? -1 : found->second.references;
}
