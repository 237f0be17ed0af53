#pragma once
// The process-wide font manager of the glyph engine: it starts the one engine that holds the
// fonts, chooses the substitute faces for fonts a PDF does not embed, loads embedded programs
// and substitutes into the engine, and shares each loaded font among all devices through a
// cache keyed by the font's cache key with a reference count.
//
// Instance() gives the shared manager; every DTypeMgr object made elsewhere (the
// application's own) counts one user of it, and the last user's destruction removes all fonts
// and ends the engine. All operations of the shared manager take one process-wide lock, so
// devices on different threads may load and release fonts at the same time.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dtype/DType.h"

namespace v5r {
class FontEncoding;
}

class DTypeMgr {
public:
    using FontMatrix = std::array<double, 4>;

    // What the manager needs of a PDF font.
    struct FontRequest {
        enum class Program { kNone, kType1, kTrueType, kCompact };
        // The font's cache key text (document, font object, matrix, stroke mode and width).
        std::string key;
        Program program = Program::kNone;
        // The embedded program (FontFile, FontFile2 or FontFile3), read while loading only.
        std::span<const std::uint8_t> bytes;
        // The font's encoding, used when a compact program is converted.
        const v5r::FontEncoding* encoding = nullptr;
        bool type3 = false;
        // A composite font, whose CIDs reach a converted compact program's glyphs.
        bool composite = false;
        // A font that names no encoding: a compact program's glyphs keep the program's codes.
        bool programEncoding = false;
        // False when the embedded program is known to be damaged.
        bool usable = true;
        // Descriptor /Flags and /AvgWidth.
        std::uint32_t flags = 0;
        double avgWidth = 0;
        // /BaseFont, whose style words ("Courier-BoldOblique", "Arial,Italic") also choose
        // the substitute.
        std::string baseName;
    };

    // Descriptor flags that choose a substitute.
    static constexpr std::uint32_t kFixedPitch = 0x1;
    static constexpr std::uint32_t kSerif = 0x2;
    static constexpr std::uint32_t kScript = 0x8;
    static constexpr std::uint32_t kItalic = 0x40;
    static constexpr std::uint32_t kForceBold = 0x40000;

    enum Slot {
        kSansRegular,
        kSerifRegular,
        kScriptRegular,
        kSansBold,
        kSerifBold,
        kScriptBold,
        kSansItalic,
        kSansBoldItalic,
        kSerifItalic,
        kSerifBoldItalic,
        kMonoRegular,
        kMonoBold,
        kMonoItalic,
        kMonoBoldItalic,
        kSlotCount
    };
    struct Substitute {
        std::string path;
        int format = 0;
    };

    static DTypeMgr* Instance();
    // A user of the shared manager, creating it when there is none.
    DTypeMgr();
    DTypeMgr(const DTypeMgr&) = delete;
    DTypeMgr& operator=(const DTypeMgr&) = delete;
    ~DTypeMgr();

    platform::dtype::Handle GetEngine() const { return engine_; }
    // Holds the manager's lock while a device makes a series of calls on the shared engine
    // (typefaces and glyph output), so that no other thread's calls come in between.
    static std::unique_lock<std::recursive_mutex> Lock() {
        return std::unique_lock<std::recursive_mutex>(lock_);
    }
    // Embedded programs larger than this are refused before they are copied.
    static constexpr std::size_t kMaxProgramBytes = 32u * 1024 * 1024;

    // Chooses the substitutes: the first existing multiple-master file of each family (all
    // its styles), else the installed faces of "arial.ttf", "times.ttf" and "cour.ttf" with
    // their bold, italic and bold italic files. The defaults, chosen at the first need of a
    // substitute, pass no multiple-master candidates: none are installed here.
    void ChooseSubstitutes(const std::vector<std::string>& sansCandidates,
                           const std::vector<std::string>& serifCandidates);
    // Every style of one family; the empty slots of the other families take the same file.
    void SetSansFont(int format, const std::string& path);
    void SetSerifFont(int format, const std::string& path);
    Substitute GetSubstitute(Slot slot);
    // The substitute for descriptor flags and a base font name: script, else monospace (fixed
    // pitch, or a Courier or Mono name), else serif, else sans; bold with ForceBold or a bold
    // name, italic with the Italic flag or an italic or oblique name, each when that slot is
    // filled.
    Substitute GetSubstituteFor(std::uint32_t flags, std::string_view baseName = {});

    // The engine font of the embedded program, or of the substitute when there is none, it
    // is unusable or the font is a Type 3 font. Each call adds a reference to the key.
    platform::dtype::DtId GetFont(const FontRequest& font);
    platform::dtype::DtId GetFontEmb(const FontRequest& font);
    platform::dtype::DtId GetFontSub(const FontRequest& font);
    // The glyph matrix of the key's program; loads the font (without keeping a reference)
    // when it is not cached yet.
    FontMatrix GetFontMatrix(const FontRequest& font);
    // Drops one reference; the last one removes the font from the engine.
    void ReleaseFont(const std::string& key);
    void RemoveAllFonts();
    // The reference count of a cached key, -1 when the key is not cached.
    std::int32_t GetReferenceCount(const std::string& key) const;

    // The design values of a multiple-master substitute: widths from /AvgWidth, then weight.
    static std::array<std::int32_t, 4> MultipleMasterDesign(double avgWidth, bool forceBold);

private:
    struct Shared {};
    struct CachedFont {
        platform::dtype::DtId id = -1;
        FontMatrix matrix{0.001, 0, 0, 0.001};
        std::int32_t references = 0;
        std::vector<std::uint8_t> buffer;
    };

    explicit DTypeMgr(Shared);
    static DTypeMgr* CreateShared();
    void Init();
    void StartEngine();
    void SetFamily(int format, const std::string& path, std::initializer_list<Slot> slots);
    platform::dtype::DtId LoadFont(const FontRequest& font);
    platform::dtype::DtId LoadEmbedded(const FontRequest& font);
    platform::dtype::DtId LoadSubstitute(const FontRequest& font);
    // The cached id with one more reference, or -1 when the key is not cached.
    platform::dtype::DtId Share(const std::string& key);
    // Chooses the default substitutes on first need: resolving them reads the whole font
    // configuration, which a document that embeds every font never needs.
    void EnsureSubstitutes();
    // A slot's substitute; an installed default still pending is resolved at its first use,
    // as the eager choice would have resolved it (the serif face standing in where the
    // slot's own file resolves to nothing), so a page asks fontconfig only for the faces it
    // draws with.
    Substitute& Face(Slot slot);
    // Resolves every pending slot: before a family is set over them.
    void ResolvePending();
    const Substitute& ChooseSlot(std::uint32_t flags, std::string_view baseName);

    static std::recursive_mutex lock_;
    static DTypeMgr* shared_;
    static std::int32_t users_;

    bool isShared_ = false;
    platform::dtype::Handle engine_ = nullptr;
    std::array<Substitute, kSlotCount> substitutes_;
    std::array<bool, kSlotCount> pending_{};
    bool substitutesChosen_ = false;
    std::map<std::string, CachedFont> fonts_;
};
