#pragma once
// Switches the process's C locale for one test and restores the previous one when it ends.
// The toolkit sets the user's locale at start-up, so code that reads or folds data must give
// the same answers under any of them. scripts/setup.sh installs the locales the tests use;
// a test that finds one missing skips with a reason instead of passing unseen:
//
//     ScopedLocale turkish("tr_TR.UTF-8");
//     if (!turkish.IsSet()) GTEST_SKIP() << turkish.Missing();

#include <string>

namespace varolis::testing {

class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool IsSet() const { return set_; }
    // The reason a test gives when it skips because the locale is not installed.
    std::string Missing() const;

private:
    std::string name_;
    std::string previous_;
    bool set_ = false;
};

}  // namespace varolis::testing
