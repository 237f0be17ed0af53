#pragma once
// The start of a window test program: private XDG folders, the toolkit started once on the
// program's application object, a failed toolkit assertion failing the running test, and
// modal dialogs answered only where a test expects them (ModalAnswers).

#include <functional>

class wxApp;

namespace varolis::testing {

// Runs every test; the application object is the toolkit's for the whole run. afterStart runs
// once the toolkit is up, before the first test.
int RunUiTests(int argc, char** argv, wxApp* app, const std::function<void()>& afterStart = {});
// The same with an application object made once the private XDG folders are set, for an
// application that reads them when it is made (the program's profile file).
int RunUiTests(int argc, char** argv, const std::function<wxApp*()>& makeApp,
               const std::function<void()>& afterStart = {});

}  // namespace varolis::testing
