#pragma once
// The colour operators g, G, rg, RG, k, K, cs, CS, sc, SC, scn and SCN. Each keeps its
// operands as read, so writing back gives them unchanged; the component bytes are made when
// the command renders, from the space current then (an Indexed space takes an integer index).

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/content/engine/PdfCmd.h"
#include "pdf/content/color/PdfColor.h"
#include "pdf/content/color/PdfColorSpace.h"


// g, G, rg, RG, k and K: a device space and its components.
template <std::int32_t Type, int Count, bool Stroke>
class PdfCmd_DeviceColor : public PdfCmd {
public:
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    PdfColor GetColor() const;

protected:
    virtual const char* InitText() const = 0;
    virtual const char* OperatorText() const = 0;

private:
    double values_[Count] = {};
};

#define VAROLIS_DEVICE_COLOR_CLASS(Class, Type, Count, Stroke, Text)                  \
    class Class : public PdfCmd_DeviceColor<Type, Count, Stroke> {                    \
    private:                                                                          \
        const char* InitText() const override { return #Class "::Init()"; }           \
        const char* OperatorText() const override { return " " Text "\n"; }           \
    };

VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_g, 27, 1, false, "g")
VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_G, 30, 1, true, "G")
VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_rg, 29, 3, false, "rg")
VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_RG, 32, 3, true, "RG")
VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_k, 28, 4, false, "k")
VAROLIS_DEVICE_COLOR_CLASS(PdfCmd_K, 31, 4, true, "K")

#undef VAROLIS_DEVICE_COLOR_CLASS

// cs and CS: a colour space by name, made on the first render and kept.
template <std::int32_t Type, bool Stroke>
class PdfCmd_SpaceColor : public PdfCmd {
public:
    PdfCmd_SpaceColor() = default;
    // Resolves the space at once, with /Default substitution.
    PdfCmd_SpaceColor(PdfEngine* engine, std::string name);
    ~PdfCmd_SpaceColor() override;
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<PdfColorSpace> space_;
};

class PdfCmd_cs : public PdfCmd_SpaceColor<25, false> {
public:
    using PdfCmd_SpaceColor::PdfCmd_SpaceColor;
};
class PdfCmd_CS : public PdfCmd_SpaceColor<26, true> {
public:
    using PdfCmd_SpaceColor::PdfCmd_SpaceColor;
};

// sc, SC, scn and SCN: components in the current space; scn and SCN also take a pattern name.
template <std::int32_t Type, bool Stroke, bool Named>
class PdfCmd_ComponentColor : public PdfCmd {
public:
    PdfCmd_ComponentColor() = default;
    // From component bytes (count 1, 3 or 4).
    PdfCmd_ComponentColor(PdfEngine* engine, std::int32_t count, const PdfColor& color);
    void Init(PdfEngine* engine, PdfOperands& operands, std::istream& in) override;
    void Render() override;
    void Write(std::ostream& out) override;
    std::int32_t GetType() const override { return Type; }
    std::int32_t GetCount() const { return count_; }
    const std::string& GetPatternName() const { return pattern_; }
    // The components as they go into the state, for the given space (null: a device space).
    PdfColor MakeColor(PdfColorSpace* space) const;

private:
    const char* InitText() const;
    const char* OperatorText() const;

    std::int32_t count_ = 0;
    double values_[5] = {};
    std::string pattern_;
    // A name standing where the one component belongs: an all-zero colour, written back as read.
    std::string secondName_;
};

class PdfCmd_sc : public PdfCmd_ComponentColor<33, false, false> {
public:
    using PdfCmd_ComponentColor::PdfCmd_ComponentColor;
};
class PdfCmd_SC : public PdfCmd_ComponentColor<35, true, false> {};
class PdfCmd_scn : public PdfCmd_ComponentColor<34, false, true> {};
class PdfCmd_SCN : public PdfCmd_ComponentColor<36, true, true> {};
