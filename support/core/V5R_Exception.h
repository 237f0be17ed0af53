#pragma once
// The exception family of the whole program.
//
// V5R_EXCEPTION carries a text naming the class and method that failed, for example
// "V5R_MapFile::Attach(). Could not open: /books/x.map". Everything the program throws for
// a failure of its own is one of these, thrown by value.

#include <exception>
#include <string>

class V5R_EXCEPTION : public std::exception {
public:
    explicit V5R_EXCEPTION(const char* message) : message_(message ? message : "") {}
    explicit V5R_EXCEPTION(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

namespace v5r {

// Thrown when a long operation is interrupted by the user (Escape) in the middle of a step.
class V5R_INTERRUPT_EXCEPTION : public V5R_EXCEPTION {
public:
    using V5R_EXCEPTION::V5R_EXCEPTION;
};

// Thrown to abandon a long task on a cancel request; whoever started the task catches it.
class AbortException : public std::exception {
public:
    const char* what() const noexcept override { return "v5r::AbortException"; }
};

// Thrown by exports when one of their subtasks failed; carries the subtask's message.
class SubtaskFailedException : public std::exception {
public:
    explicit SubtaskFailedException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace v5r
