/*
 * Reads the current C locale, tries the named one and undoes a switch that succeeded.
 */
#include "tests/testing/ScopedLocale.h"

#include <clocale>

namespace varolis::testing {

ScopedLocale::ScopedLocale(const std::string& name) : name_(name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied now: the next setlocale call may overwrite the string it returned.
    previous_ = current ? current : "C";
    set_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    if (set_) std::setlocale(LC_ALL, previous_.c_str());
}

std::string ScopedLocale::Missing() const {
    return "locale " + name_ + " is not installed (scripts/setup.sh generates it)";
}

}  // namespace varolis::testing
