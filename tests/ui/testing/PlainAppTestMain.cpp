// The main of the window tests of the page control and its tools: a plain application object,
// with the libraries started as the program starts them, so documents serve pages.
#include <wx/app.h>

#include <memory>

#include "book/BookFactory.h"
#include "indexes/Libraries.h"
#include "tests/ui/testing/UiTestRun.h"

int main(int argc, char** argv) {
    std::unique_ptr<Kv::Factory> factory;
    const int result = varolis::testing::RunUiTests(argc, argv, new wxApp, [&factory] {
        // Each test makes and destroys its own frames; the last one going must not end the
        // toolkit's event handling for the tests after it.
        wxTheApp->SetExitOnFrameDelete(false);
        factory = std::make_unique<Kv::Factory_for_Windows>();
        Kv::Libraries::Start();
    });
    Kv::Libraries::Stop();
    return result;
}
