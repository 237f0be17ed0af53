#pragma once
// What the program's dialogs ask of the application: its preferences, its strings and the
// settings start-up chose. The application object implements it; the dialogs, below it, never
// name the application.

#include <string>

namespace kvwin {
class Preferences_for_windows;
}

class DialogHost {
public:
    // The running application's; the program's application object is always one.
    static DialogHost& Get();

    virtual kvwin::Preferences_for_windows& GetPreferences() = 0;
    // The string; empty when missing.
    virtual std::string LoadString(int id) const = 0;
    // The client type string 292 gives ("directory", "catalog", "textbook"), lower case.
    virtual const std::string& GetBookTypeText() const = 0;
    virtual bool IsMagnifierAvailable() const = 0;

protected:
    ~DialogHost() = default;
};
