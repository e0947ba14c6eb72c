// The engine's exceptions. Each carries a UTF-8 message (what()) and optionally the error that caused
// it.
#pragma once

#include <exception>
#include <string>

class ApplicationException : public std::exception {
public:
    ApplicationException() = default;
    explicit ApplicationException(std::string message) : message_(std::move(message)) {}
    ApplicationException(std::string message, std::exception_ptr cause)
        : message_(std::move(message)), cause_(std::move(cause)) {}
    // The message is the cause's own message.
    explicit ApplicationException(std::exception_ptr cause)
        : message_(messageOf(cause)), cause_(std::move(cause)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& getMessage() const noexcept { return message_; }

    // Null when there is no cause.
    const std::exception_ptr& getCause() const noexcept { return cause_; }
    // The cause's message ("" without a cause, or when the cause is no std::exception).
    std::string getCauseMessage() const { return messageOf(cause_); }

    // what() of the exception held by p; "" for null or a non-std exception.
    static std::string messageOf(const std::exception_ptr& p) {
        if (!p) return {};
        try {
            std::rethrow_exception(p);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return {};
        }
    }

private:
    std::string message_;
    std::exception_ptr cause_;
};

// A key that no character table holds; the message is the key.
class UndefinitedLetterException : public ApplicationException {
public:
    using ApplicationException::ApplicationException;
};

class UndefinitedMathException : public ApplicationException {
public:
    using ApplicationException::ApplicationException;
};
