#pragma once
// The program's frame on a book and section of the sample catalogue, made as a start with the
// switches "-b" and "-s" makes it.

#include <wx/gdicmn.h>

#include <memory>
#include <string>

#include "tests/ui/page/PageFixture.h"
#include "tests/ui/testing/StillBannerClock.h"
#include "ui/app/CommandLine.h"
#include "ui/app/KvApp.h"
#include "ui/app/KvDoc.h"
#include "ui/app/KvFrame.h"

namespace varolis::testing {

// Opens the sample's document on the book and section into document and shows the frame on it,
// at the origin with the client size when one is given; the frame, null when the catalogue
// does not open. The banners do not rotate, so the window always shows the same ones.
inline KvFrame* ShowSampleFrame(std::unique_ptr<KvDoc>& document, const std::string& book,
                                const std::string& section, wxSize client = wxDefaultSize) {
    KvApp& app = KvApp::Get();
    app.SetBannerClock(std::make_shared<StillBannerClock>());
    app.StoreArgs(KvCommandLine::Parse({"-d", VAROLIS_SAMPLE_DIR, "-b", book, "-s", section}));
    document = std::make_unique<KvDoc>(app);
    if (!document->OnOpenDocument("")) return nullptr;
    auto* frame = new KvFrame(app, *document);
    if (client != wxDefaultSize) {
        frame->SetPosition(wxPoint(0, 0));
        frame->SetClientSize(client);
    }
    frame->Show();
    frame->Raise();
    page_testing::PageFrame::Settle();
    return frame;
}

}  // namespace varolis::testing
