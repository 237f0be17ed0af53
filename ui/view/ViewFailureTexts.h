#pragma once
// The texts the main view tells when a place cannot be opened.

#include <exception>
#include <string>

namespace Kv {
class Book;
}

// The text of an error thrown while a place was opened: a file's fault, a text the program
// threw as a string, else the book whose data could not be read (without a book, the program's
// "Internal Application Error"), never an exception's own text.
std::string FailureText(const std::exception_ptr& error, const Kv::Book* book);
// The text that tells a book file that cannot be read, naming the file.
std::string BookFileFailure(const Kv::Book& book);
// The text that tells a book without sections: the fault of the first file that kept one of
// its sections out, else the book file as damaged.
std::string EmptyBookFailure(const Kv::Book& book);
// The text of an error thrown while the file at path was read (null when it read as no
// document), naming the file and saying what is wrong with it.
std::string FileFailureText(const std::exception_ptr& error, const std::string& path);
