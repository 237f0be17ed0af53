#pragma once
// The path-painting operators f (and F), f*, n, s, S, b, b*, B and B*, and their base, which
// owns the construction and clipping commands of its path and builds a device-space path from
// them. The built path is kept between passes and rebuilt only when the engine's matrix changed
// or the CTM differs from the one it was built under (a form drawn at two places, the cells of
// a tiling pattern).

#include <memory>
#include <vector>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/document/PdfMatrix.h"
#include "pdf/document/PdfPath.h"

class PdfCmd_PathPaint : public PdfCmd {
public:
    using Members = std::vector<std::unique_ptr<PdfCmd>>;

    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;

    // Takes the commands of the path, in stream order.
    void SetPathCommands(std::unique_ptr<Members> members);
    const Members* GetPathCommands() const { return members_.get(); }
    // A W or W* among the members.
    bool HasClip();
    const PdfPath& GetPath() const { return path_; }
    // How often the device-space path was built.
    std::int32_t GetBuildCount() const { return builds_; }

protected:
    struct Traits {
        const char* initText;
        const char* operatorText;
        bool closes;
        // 0 nonzero, 1 even-odd, -1 left as it is.
        std::int32_t fillRule;
        bool fills;
        bool strokes;
    };
    virtual const Traits& GetTraits() const = 0;
    // Builds the device-space path when needed; true when it was rebuilt.
    bool BuildPath();
    // The members' state changes (cm, w, q ... inside a path) without building the path.
    void RenderStateMembers();
    PdfPath& OwnPath() { return path_; }

private:
    void Paint();
    void ClipOnly();

    std::unique_ptr<Members> members_;
    PdfPath path_;
    std::int32_t clips_ = 0;
    std::int32_t clipRule_ = 0;
    // -1 until HasClip has looked at the members.
    std::int32_t hasClip_ = -1;
    bool built_ = false;
    PdfMatrix builtCtm_;
    std::int32_t builds_ = 0;
};

#define VAROLIS_PATH_PAINT_CLASS(Class, Type)                          \
    class Class : public PdfCmd_PathPaint {                            \
    public:                                                            \
        std::int32_t GetType() const override { return Type; }         \
                                                                       \
    protected:                                                         \
        const Traits& GetTraits() const override;                      \
    };

VAROLIS_PATH_PAINT_CLASS(PdfCmd_f, 67)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_f1, 69)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_n, 63)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_s, 65)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_S, 66)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_b, 70)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_b1, 72)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_B, 71)
VAROLIS_PATH_PAINT_CLASS(PdfCmd_B1, 73)

#undef VAROLIS_PATH_PAINT_CLASS
