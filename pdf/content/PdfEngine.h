#pragma once
// The content-stream interpreter of one page for one output device. Every device owns one
// engine; the device binds a page, asks for renders, and the engine turns the page's /Contents
// into a kept list of commands that it plays against its graphics state and the device.
//
// An engine runs on the thread that renders its device.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class PdfColorSpace;
class PdfDevice;
class PdfDirectObj;
class PdfView;

class PdfEngine {
public:
    // Render flags.
    static constexpr std::uint16_t kNoText = 0x0001;
    static constexpr std::uint16_t kNoXObjects = 0x0002;
    static constexpr std::uint16_t kNoPathPainting = 0x0004;
    static constexpr std::uint16_t kTextOnly = 0x0008;
    static constexpr std::uint16_t kShadingFlag = 0x0010;
    static constexpr std::uint16_t kNoViewUpdate = 0x0020;
    static constexpr std::uint16_t kMayBeLoading = 0x0040;
    static constexpr std::uint16_t kRetried = 0x0100;

    PdfEngine();
    PdfEngine(const PdfEngine&) = delete;
    PdfEngine& operator=(const PdfEngine&) = delete;
    ~PdfEngine();

    // The device drawn on; null outside a render.
    PdfDevice* GetDevice() const { return device_; }
    PdfView* GetPage() const { return page_; }
    std::int32_t GetViewId() const { return viewId_; }
    std::uint16_t GetFlags() const { return flags_; }
    bool IsLoading() const { return (flags_ & kMayBeLoading) != 0; }
    // Raised by code that meets an object not loaded yet while objects may still be loading.
    void RaiseRetry() { retry_ = 1; }
    bool GetRetry() const { return retry_ != 0; }

    // Sends a warning to the device when its warnings switch is on.
    void Warn(const char* text) const;
    void Warn(const std::string& text) const { Warn(text.c_str()); }

    // For each of /ColorSpace, /XObject, /ExtGState, /Font, /Shading and /Pattern present in
    // the dictionary, keeps the entry with references resolved; absent keys keep what was there.
    void SetResources(PdfDirectObj* resources);
    PdfDirectObj* GetColorSpaceResources() const { return colorSpaces_; }

    // A colour space for a name or array object, or for a name through the /ColorSpace
    // resources. With substitute set, /DeviceGray, /DeviceRGB and /DeviceCMYK are looked up as
    // /DefaultGray, /DefaultRGB and /DefaultCMYK first. Null while the definition is still
    // loading (the retry flag is raised then). An unknown name gives DeviceRGB.
    std::unique_ptr<PdfColorSpace> CreatePdfColorSpace(PdfDirectObj* object, bool substitute);
    std::unique_ptr<PdfColorSpace> CreatePdfColorSpace(std::string_view name, bool substitute);

private:
    std::unique_ptr<PdfColorSpace> CreateFromTable(std::string_view name, PdfDirectObj* definition);
    bool IsStillLoading(PdfDirectObj* object);
    PdfDirectObj* ResolveResource(PdfDirectObj* entry);

    PdfDevice* device_ = nullptr;
    PdfView* page_ = nullptr;
    std::int32_t viewId_ = 0;
    std::uint16_t flags_ = 0;
    std::int32_t retry_ = 0;

    PdfDirectObj* colorSpaces_ = nullptr;
    PdfDirectObj* xObjects_ = nullptr;
    PdfDirectObj* extGStates_ = nullptr;
    PdfDirectObj* fonts_ = nullptr;
    PdfDirectObj* shadings_ = nullptr;
    PdfDirectObj* patterns_ = nullptr;
};
