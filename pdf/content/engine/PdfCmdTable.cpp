/*
 * Ties each content-stream operator to a factory for its command class and to a type number. The
 * rows are constant data, and PdfCmdRows hands out a read-only view of them, so callers neither
 * own nor change the table. Supporting another operator takes one more row and a larger array
 * size.
 */
#include "pdf/content/engine/PdfCmdTable.h"

#include <array>

#include "pdf/content/engine/PdfCmd_Color.h"
#include "pdf/content/engine/PdfCmd_Do.h"
#include "pdf/content/engine/PdfCmd_General.h"
#include "pdf/content/engine/PdfCmd_Marked.h"
#include "pdf/content/engine/PdfCmd_Path.h"
#include "pdf/content/engine/PdfCmd_PathPaint.h"
#include "pdf/content/engine/PdfCmd_Text.h"
#include "pdf/content/engine/PdfCmd_TextState.h"
#include "pdf/content/engine/PdfCmd_sh.h"

namespace {

// Each instantiation has the same signature, so a row can hold a plain function pointer whatever
// class it makes. Every call makes a new command, which the caller owns.
template <class Command>
std::unique_ptr<PdfCmd> Make() {
    return std::make_unique<Command>();
}

// The numbers follow the ranges tested in PdfCmd: re has 58 and lies in the path construction
// range 54 to 60, so a new row needs a number from its own group. Rows are sorted neither by
// operator nor by number, so a lookup must not assume an order, and case matters, since j and J
// are separate rows. F and f share one class and the number 67. An operator with a character that
// C++ names cannot hold has a substitute in its class name, as PdfCmd_f1 for f*. An array size
// above the number of rows would leave empty rows at the end.
constexpr std::array<PdfCmdRow, 71> kRows = {{
    {"BMC", &Make<PdfCmd_BMC>, 9},    {"BDC", &Make<PdfCmd_BDC>, 7},   {"EMC", &Make<PdfCmd_EMC>, 11},
    {"MP", &Make<PdfCmd_MP>, 10},     {"DP", &Make<PdfCmd_DP>, 8},     {"BX", &Make<PdfCmd_BX>, 1},
    {"EX", &Make<PdfCmd_EX>, 2},      {"BI", &Make<PdfCmd_BI>, 3},     {"d", &Make<PdfCmd_d>, 12},
    {"d0", &Make<PdfCmd_d0>, 13},     {"d1", &Make<PdfCmd_d1>, 14},    {"gs", &Make<PdfCmd_gs>, 15},
    {"i", &Make<PdfCmd_i>, 16},       {"j", &Make<PdfCmd_j>, 17},      {"J", &Make<PdfCmd_J>, 18},
    {"M", &Make<PdfCmd_M>, 19},       {"ri", &Make<PdfCmd_ri>, 20},    {"w", &Make<PdfCmd_w>, 21},
    {"q", &Make<PdfCmd_q>, 22},       {"Q", &Make<PdfCmd_Q>, 23},      {"cm", &Make<PdfCmd_cm>, 24},
    {"g", &Make<PdfCmd_g>, 27},       {"G", &Make<PdfCmd_G>, 30},      {"k", &Make<PdfCmd_k>, 28},
    {"K", &Make<PdfCmd_K>, 31},       {"rg", &Make<PdfCmd_rg>, 29},    {"RG", &Make<PdfCmd_RG>, 32},
    {"sc", &Make<PdfCmd_sc>, 33},     {"SC", &Make<PdfCmd_SC>, 35},    {"scn", &Make<PdfCmd_scn>, 34},
    {"SCN", &Make<PdfCmd_SCN>, 36},   {"cs", &Make<PdfCmd_cs>, 25},    {"CS", &Make<PdfCmd_CS>, 26},
    {"c", &Make<PdfCmd_c>, 54},       {"h", &Make<PdfCmd_h>, 55},      {"l", &Make<PdfCmd_l>, 56},
    {"m", &Make<PdfCmd_m>, 57},       {"re", &Make<PdfCmd_re>, 58},    {"v", &Make<PdfCmd_v>, 59},
    {"y", &Make<PdfCmd_y>, 60},       {"f", &Make<PdfCmd_f>, 67},      {"F", &Make<PdfCmd_f>, 67},
    {"f*", &Make<PdfCmd_f1>, 69},     {"n", &Make<PdfCmd_n>, 63},      {"s", &Make<PdfCmd_s>, 65},
    {"S", &Make<PdfCmd_S>, 66},       {"b", &Make<PdfCmd_b>, 70},      {"b*", &Make<PdfCmd_b1>, 72},
    {"B", &Make<PdfCmd_B>, 71},       {"B*", &Make<PdfCmd_B1>, 73},    {"sh", &Make<PdfCmd_sh>, 64},
    {"W", &Make<PdfCmd_W>, 61},       {"W*", &Make<PdfCmd_W1>, 62},    {"BT", &Make<PdfCmd_BT>, 44},
    {"ET", &Make<PdfCmd_ET>, 45},     {"Tc", &Make<PdfCmd_Tc>, 37},    {"Tf", &Make<PdfCmd_Tf>, 38},
    {"TL", &Make<PdfCmd_TL>, 39},     {"Tr", &Make<PdfCmd_Tr>, 40},    {"Ts", &Make<PdfCmd_Ts>, 41},
    {"Tw", &Make<PdfCmd_Tw>, 42},     {"Tz", &Make<PdfCmd_Tz>, 43},    {"Tj", &Make<PdfCmd_Tj>, 50},
    {"TJ", &Make<PdfCmd_TJ>, 51},     {"'", &Make<PdfCmd_tick>, 52},   {"\"", &Make<PdfCmd_quote>, 53},
    {"Td", &Make<PdfCmd_Td>, 46},     {"TD", &Make<PdfCmd_TD>, 47},    {"Tm", &Make<PdfCmd_Tm>, 48},
    {"T*", &Make<PdfCmd_T1>, 49},     {"Do", &Make<PdfCmd_Do>, 6},
}};

}  // namespace

// kRows has static storage, so the span and the pointers in its rows stay valid for the whole run
// of the program.
std::span<const PdfCmdRow> PdfCmdRows() { return kRows; }
