// Exceptions the game's code throws or expects by name, with the message texts it gives them.
#pragma once

#include <stdexcept>
#include <string>

namespace Korvane::Platform {

class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class KeyNotFoundError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

}  // namespace Korvane::Platform
