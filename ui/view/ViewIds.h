#pragma once
// The main view's numbers: the ids of its children, its toolbar buttons and spacers and its
// view menu's entries (the skin's and the resource module's numbers for them), and the zoom
// and page values its commands pass around. KvView derives from it: KvView::kBack names them.

#include <cstdint>

struct ViewIds {
    // Toolbar and child ids.
    static constexpr int kBack = 1004;
    static constexpr int kForward = 1005;
    static constexpr int kFitPage = 1010;
    static constexpr int kFitWidth = 1011;
    static constexpr int kZoomIn = 1015;
    static constexpr int kZoomOut = 1073;
    static constexpr int kPreviousPage = 1018;
    static constexpr int kNextPage = 1020;
    static constexpr int kPageBox = 1062;
    static constexpr int kTitleView = 1023;
    static constexpr int kBannerStrip = 1035;
    static constexpr int kPdfControl = 1002;
    // Zoom settings as the page control takes them.
    static constexpr double kFitPageZoom = -1.0;
    static constexpr double kFitWidthZoom = 0.0;
    // A section's default of facing pages at fit width.
    static constexpr double kFacingFitWidthZoom = -3.0;
    static constexpr double kMaxScale = 4.0;
    static constexpr double kZoomStep = 1.33;

    // The tab strip.
    static constexpr int kTabStrip = 1003;

    // The page area's other controls, and the optimal zoom.
    static constexpr int kWebControl = 1001;
    static constexpr int kKvfControl = 1024;
    static constexpr double kOptimalZoom = -2.0;
    // Page indexes of the covers: the book's, the section's, and the section's opening page.
    static constexpr std::int32_t kBookCover = -3;
    static constexpr std::int32_t kSectionCover = -2;
    static constexpr std::int32_t kOpeningPage = -1;
    // What the page area shows (the live state's view kind).
    static constexpr std::int32_t kShowsWebPage = 0;
    static constexpr std::int32_t kShowsPage = 1;
    static constexpr std::int32_t kShowsResultList = 3;

    // The toolbar's other buttons and spacers.
    static constexpr int kLogo = 1016;
    static constexpr int kOptions = 1007;
    static constexpr int kFacing = 1012;
    static constexpr int kOptimal = 1026;
    static constexpr int kViewMenu = 1028;
    static constexpr int kTabsPane = 1029;
    static constexpr int kTitleViewButton = 1013;
    static constexpr int kPrint = 1014;
    static constexpr int kPageExport = 1027;
    static constexpr int kListingExport = 1036;
    static constexpr int kPageBand = 1019;
    static constexpr int kRowCount = 1032;
    static constexpr int kSelectedCount = 1037;
    static constexpr int kAddNote = 1039;
    static constexpr int kAddHighlight = 1040;
    static constexpr int kCart = 1033;
    static constexpr int kHelp = 1022;
    static constexpr int kClose = 1034;
    static constexpr int kCommentKind0 = 1030;
    static constexpr int kCommentKind1 = 1031;
    static constexpr int kCommentKind2 = 1041;
    static constexpr int kSpacerAfterHistory = 1009;
    static constexpr int kSpacerAfterFacing = 108;
    static constexpr int kSpacerAfterZoom = 1017;
    static constexpr int kSpacerBeforeExport = 109;
    static constexpr int kSpacerBeforePages = 1021;
    static constexpr int kSpacerBeforeNotes = 110;
    static constexpr int kSpacerAfterNotes = 111;

    // The banner strip's timer and the page frame's border lines.
    static constexpr int kBannerTimer = 100;
    static constexpr int kTopBorder = 1195;
    static constexpr int kTabBorder = 1196;
    static constexpr int kLeftBorder = 1197;

    // The view menu's entries.
    static constexpr int kMenuFacing = 32807;
    static constexpr int kMenuFitPage = 32808;
    static constexpr int kMenuFitWidth = 32809;
    static constexpr int kMenuOptimal = 32810;
    static constexpr int kMenuZoomIn = 32811;
    static constexpr int kMenuZoomOut = 32812;
    static constexpr int kMenuDeleteHighlight = 32815;
    // The toolkit's item ids stay below 32767: a menu item carries its command id less this.
    static constexpr int kMenuIdBase = 32000;
};
