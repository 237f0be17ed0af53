// Given to the program with LD_PRELOAD by the toolkit-assertion tests: a toolkit module that
// fails a toolkit assertion when the toolkit starts its modules, after the program has chosen
// what becomes of assertions and before its window opens.
#include <wx/debug.h>
#include <wx/module.h>

#include <cstdlib>

namespace {

// The processes the program starts (the sanitizers' symbolizer, the web process) start
// without this module.
[[maybe_unused]] const int kPreloadForgotten = unsetenv("LD_PRELOAD");

}  // namespace

class VarolisTestAssertionAtStart : public wxModule {
public:
    bool OnInit() override {
        wxFAIL_MSG("an assertion the test made");
        return true;
    }
    void OnExit() override {}

private:
    wxDECLARE_DYNAMIC_CLASS(VarolisTestAssertionAtStart);
};

wxIMPLEMENT_DYNAMIC_CLASS(VarolisTestAssertionAtStart, wxModule);
