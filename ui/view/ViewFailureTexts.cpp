#include "ui/view/ViewFailureTexts.h"

#include "book/Book.h"
#include "support/core/V5R_Exception.h"

namespace {

constexpr const char* kUnreadableBook = "Unable to access data at:\n\n";
constexpr const char* kInternalError = "Internal Application Error";

}  // namespace

// The text of an error thrown while a place was opened.
// The program's own texts say what failed; a standard library's text ("vector::_M_range_check")
// is no message for a user, so such a failure names the book whose data could not be read.
std::string FailureText(const std::exception_ptr& error, const Kv::Book* book) {
    const std::string unreadable =
        book ? kUnreadableBook + book->GetFolder() : std::string(kInternalError);
    try {
        std::rethrow_exception(error);
    } catch (const V5R_EXCEPTION& thrown) {
        return thrown.what();
    } catch (const std::string& thrown) {
        return thrown;
    } catch (const char* thrown) {
        return thrown ? thrown : "";
    } catch (...) {
        return unreadable;
    }
}

// The text that tells a book file that cannot be read, naming the file.
std::string BookFileFailure(const Kv::Book& book) {
    return kUnreadableBook + book.GetFolder() + book.GetFileName();
}
