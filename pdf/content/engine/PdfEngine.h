#pragma once
// The content-stream interpreter of one page for one output device. Every device owns one
// engine; the device binds a page, asks for renders, and the engine turns the page's /Contents
// into a kept list of commands that it plays against its graphics state and the device. Forms
// and patterns run as nested contents in contexts of their own.
//
// An engine runs on the thread that renders its device; the process-wide operator map is
// built once, on first use, and only read after that, so engines may live on any thread.

#include <cstdint>
#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/content/color/PdfColor.h"
#include "pdf/content/engine/PdfGraphicsState.h"
#include "pdf/content/engine/PdfPatternMgr.h"
#include "support/core/Rect.h"

class PdfCmd;
class PdfColorSpace;
class PdfDevice;
class PdfDirectObj;
class PdfImage;
class PdfMatrix;
class PdfView;
class PdfPath;

// The factory of an operator text, or null for an unknown operator.
using PdfCmdFactory = std::unique_ptr<PdfCmd> (*)();
PdfCmdFactory PdfEngineFindOperator(std::string_view text);

class PdfEngine : public PdfPatternMgr {
public:
    using CmdList = std::vector<std::unique_ptr<PdfCmd>>;

    // Render flags.
    static constexpr std::uint16_t kNoText = 0x0001;
    static constexpr std::uint16_t kNoXObjects = 0x0002;
    static constexpr std::uint16_t kNoPathPainting = 0x0004;
    static constexpr std::uint16_t kTextOnly = 0x0008;
    static constexpr std::uint16_t kShadingFlag = 0x0010;
    static constexpr std::uint16_t kNoViewUpdate = 0x0020;
    static constexpr std::uint16_t kMayBeLoading = 0x0040;
    static constexpr std::uint16_t kRetried = 0x0100;

    // Nested contents (forms, pattern cells) deeper than this are skipped with a warning.
    static constexpr std::size_t kMaxContextDepth = 24;
    // A tiling pattern needing more cells than this for one fill is filled grey instead.
    static constexpr std::int64_t kMaxTilingCells = 4096;

    static const std::string kGrayName;
    static const std::string kRGBName;
    static const std::string kCMYKName;

    PdfEngine();
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;
    virtual ~PdfEngine();

    // The size of the process-wide map of operator texts to command factories.
    static std::size_t GetOperatorCount();

    // Binds a page (null only unbinds); the page is not owned.
    void SetPage(PdfView* page);
    void ClearPage();
    // Renders the bound page on the device; flags is the caller's render word, which gets
    // kRetried when a retry pass ran.
    virtual void Render(PdfDevice* device, std::uint16_t* flags);
    // The command list, parsed without drawing when there is none yet.
    CmdList* GetCommands();

    void ParseContents(std::unique_ptr<CmdList>& list, PdfDirectObj* contents, bool render);
    void ParseCmds(std::unique_ptr<CmdList>& list, std::string_view data, bool render);
    // The fast path over path construction, entered with the first construction command
    // initialised; answers the painting command that owns the path, or null.
    std::unique_ptr<PdfCmd> ParsePath(std::istream& in, std::unique_ptr<PdfCmd> first, bool render);
    static void FreeCommands(std::unique_ptr<CmdList>& list);
    // Plays commands; before first only those that set state; last -1 is the list's end.
    void RenderCommands(CmdList& list, std::int64_t first = 0, std::int64_t last = -1);

    void ResetGraphicsState();
    void PushGraphicsState();
    void PopGraphicsState();
    std::size_t GetSaveDepth() const { return saved_.size(); }
    // The save-stack depth at which the running nested content (or the page) began.
    std::size_t GetSaveBase() const { return saveBase_; }
    void DrawLinks();
    // Clips the device to a rectangle of the current user space, until the graphics state
    // saved last is restored.
    void ClipToRect(const v5r::Rect& box);

    void PushContext(PdfDevice* device, const PdfMatrix* matrix, const v5r::Rect* clip,
                     PdfDirectObj* resources, PdfColorSpace* defaultSpace, std::uint16_t flags);
    void PopContext();
    std::size_t GetContextDepth() const { return contexts_.size(); }
    // Runs the form XObject of that resource name.
    void RenderForm(const std::string& name);
    void GetPattern() override;
    void ClearFormCache() { forms_.clear(); }
    void ClearPatternCache() { patterns_.clear(); }
    std::size_t GetFormCacheSize() const { return forms_.size(); }
    std::size_t GetPatternCacheSize() const { return patterns_.size(); }

    PdfDevice* GetDevice() const { return device_; }
    PdfView* GetPage() const { return page_; }
    std::int32_t GetViewId() const { return viewId_; }
    std::uint16_t GetFlags() const { return flags_; }
    bool IsLoading() const { return (flags_ & kMayBeLoading) != 0; }
    // Raised by code that meets an object not loaded yet while objects may still be loading.
    void RaiseRetry() { retry_ = 1; }
    bool GetRetry() const { return retry_ != 0; }
    // Set when a page is bound or the device's matrix changes; cleared after a whole pass.
    void InvalidateMatrix() { matrixChanged_ = 1; }
    bool IsMatrixChanged() const { return matrixChanged_ != 0; }

    PdfGraphicsState& GetState() { return state_; }
    const v5r::Rect& GetClipBox() const { return clipBox_; }
    PdfPath* GetLastPaintedPath() const { return lastPaintedPath_; }
    void SetLastPaintedPath(PdfPath* path) { lastPaintedPath_ = path; }
    std::int16_t& CompatibilityDepth() { return compatibilityDepth_; }
    PdfColorSpace* GetGraySpace() const { return gray_.get(); }
    PdfColorSpace* GetRGBSpace() const { return rgb_.get(); }
    PdfColorSpace* GetCMYKSpace() const { return cmyk_.get(); }
    PdfColorSpace* GetDefaultColorSpace() const { return defaultSpace_; }

    // The page's document has background page readers running.
    bool ReadersRunning() const;
    // Sleeps on the document's condition variable until a background reader has brought the
    // referenced object in, or no reader runs any more; returns at once for anything else.
    // The device is asked between waits whether to abandon the render, which then ends
    // (v5r::AbortException, caught by Render).
    void AwaitObject(PdfDirectObj* object) const;

    // Sends a warning to the device when its warnings switch is on.
    void Warn(const char* text) const;
    void Warn(const std::string& text) const { Warn(text.c_str()); }

    // For each of /ColorSpace, /XObject, /ExtGState, /Font, /Shading and /Pattern present in
    // the dictionary, keeps the entry with references resolved; absent keys keep what was there.
    void SetResources(PdfDirectObj* resources);
    PdfDirectObj* GetColorSpaceResources() const { return colorSpaces_; }
    PdfDirectObj* GetXObjectResources() const { return xObjects_; }
    PdfDirectObj* GetShadingResources() const { return shadings_; }
    PdfDirectObj* GetExtGStateResources() const { return extGStates_; }
    PdfDirectObj* GetPatternResources() const { return patternResources_; }
    PdfDirectObj* GetFontResources() const { return fonts_; }

    // A colour space for a name or array object, or for a name through the /ColorSpace
    // resources. With substitute set, /DeviceGray, /DeviceRGB and /DeviceCMYK are looked up as
    // /DefaultGray, /DefaultRGB and /DefaultCMYK first. Null while the definition is still
    // loading (the retry flag is raised then). An unknown name gives DeviceRGB.
    std::unique_ptr<PdfColorSpace> CreatePdfColorSpace(PdfDirectObj* object, bool substitute);
    std::unique_ptr<PdfColorSpace> CreatePdfColorSpace(std::string_view name, bool substitute);

    // Content editing of the bound page's command list (the page rendered before, so that
    // text, paths and placed XObjects have their device-space boxes). Removed commands are
    // deleted. A clipping path taken away takes the rest of its q..Q block with it.
    static void RemoveCommandsInRect(CmdList& list, const v5r::Rect& rect);
    static void RemoveCommandsOutsideRect(CmdList& list, const v5r::Rect& rect);
    // As RemoveCommandsInRect, and also a Do whose placed box has the rectangle's size and
    // place within 5 percent.
    static void RemoveCommandsMatchingRect(CmdList& list, const v5r::Rect& rect);
    // Drops q..Q blocks that paint nothing and text state operators that a later one of the
    // same kind overrides before any text uses them.
    static void OptimizeCommands(CmdList& list);
    // Gives the bound page resources of its own whose /Font, /XObject and /ColorSpace hold
    // only the names the list uses (a /ColorSpace entry for a default device space stays).
    // Nothing changes when every entry is used. The other resources are kept as they are.
    void PruneResources(const CmdList& list);
    // Puts a new q before the first command and a new Q after the last.
    void WrapCommandsInSaveRestore();
    // Image insertion. Rectangles are in page units from the top-left corner of the page
    // rectangle. InsertImage adds the image as a new image XObject of the page (filter
    // "/MaximumCompression" lets the writer keep the smaller of JPEG and Flate; an empty prefix
    // names it "/Art<series>.<sequence>") and appends the commands that paint it there with a
    // black fill colour (the colour an image mask paints in): grey for an image mask or an image
    // of one component, RGB otherwise.
    void InsertImage(PdfImage& image, const v5r::Rect& rect, const std::string& filter,
                     const std::string& prefix);
    // Writes the image into a new object of the page's document and enters it under a new
    // name in the page's /XObject resources; answers the name. Resources that other pages
    // share (or inherit) are copied into the page before they are changed.
    std::string AddImageXObject(PdfImage& image, const std::string& filter,
                                const std::string& prefix);
    // Appends q, cm, cs, sc, Do and Q: the named XObject painted in the rectangle with the
    // fill colour (count components) in the named colour space.
    void InsertImageCommands(const std::string& name, const v5r::Rect& rect,
                             const std::string& colorSpace, std::int32_t count,
                             const PdfColor& color);
    // Writes the command list back as the page's /Contents. A content stream that other pages
    // share is left as it is: the page gets a new stream of its own instead.
    void WriteContents();

private:
    struct Context {
        PdfDevice* device;
        v5r::Rect clipBox;
        PdfDirectObj* resources[6];
        PdfColorSpace* defaultSpace;
        std::uint16_t flags;
        std::int32_t matrixChanged;
        std::size_t saveBase;
        // The save-stack depth before the context pushed its state.
        std::size_t depthBefore;
    };

    std::unique_ptr<PdfColorSpace> CreateFromTable(std::string_view name, PdfDirectObj* definition);
    bool IsStillLoading(PdfDirectObj* object);
    PdfDirectObj* ResolveResource(PdfDirectObj* entry);

    void ParseContentArray(std::unique_ptr<CmdList>& list, PdfDirectObj* contents, bool render);
    void TakeCommand(std::unique_ptr<CmdList>& list, std::unique_ptr<PdfCmd> command,
                     std::istream& in, bool render);
    // Render's passes: again while background readers bring objects a pass missed.
    void RenderPasses(std::uint16_t* flags);
    // One pass over the page; false when the device aborted it.
    bool RenderPass(bool loading);
    // The page's document's count of objects published by background readers, and the wait
    // until it moves on from a count read before a pass (or the readers end).
    std::uint64_t ObjectLoads() const;
    void WaitForObjectLoads(std::uint64_t loads) const;
    void PlayPage();
    bool IsAborted() const;
    // Marks a form or pattern as being played; false (with a warning) when it is already
    // being played or contexts are nested too deep.
    bool EnterNested(PdfDirectObj* object, const std::string& what);
    // Plays a list in a context of its own, then leaves the nested content entered last. With
    // a box (in the list's own space), nothing is painted outside it.
    void PlayNested(CmdList& list, const PdfMatrix& matrix, const v5r::Rect& clip,
                    PdfDirectObj* resources, const v5r::Rect* box = nullptr);
    void FillGrey(std::int32_t patternType, std::int32_t paintType, const char* reason);
    void FillTiling(PdfDirectObj* pattern, std::int32_t paintType);
    void FillShading(PdfDirectObj* pattern);

    PdfDevice* device_ = nullptr;
    PdfView* page_ = nullptr;
    std::int32_t viewId_ = 0;
    PdfDirectObj* contents_ = nullptr;
    std::unique_ptr<CmdList> commands_;
    std::size_t parsedStreams_ = 0;
    PdfOperands operands_;
    PdfGraphicsState state_;
    std::deque<std::unique_ptr<PdfGraphicsState>> saved_;
    std::size_t saveBase_ = 0;
    v5r::Rect clipBox_;
    PdfColorSpace* defaultSpace_ = nullptr;
    std::unique_ptr<PdfColorSpace> gray_;
    std::unique_ptr<PdfColorSpace> rgb_;
    std::unique_ptr<PdfColorSpace> cmyk_;
    std::uint16_t flags_ = 0;
    std::int32_t retry_ = 0;
    std::int32_t matrixChanged_ = 1;
    std::int16_t compatibilityDepth_ = 0;
    PdfPath* lastPaintedPath_ = nullptr;
    std::vector<Context> contexts_;
    // The forms and patterns whose content is being played, innermost last.
    std::vector<PdfDirectObj*> active_;

    PdfDirectObj* colorSpaces_ = nullptr;
    PdfDirectObj* xObjects_ = nullptr;
    PdfDirectObj* extGStates_ = nullptr;
    PdfDirectObj* fonts_ = nullptr;
    PdfDirectObj* shadings_ = nullptr;
    PdfDirectObj* patternResources_ = nullptr;

    // Parsed nested contents, keyed by the resolved form or pattern object (resource names
    // are reused for different objects by nested resource dictionaries).
    std::map<PdfDirectObj*, std::unique_ptr<CmdList>> forms_;
    std::map<PdfDirectObj*, std::unique_ptr<CmdList>> patterns_;
};
