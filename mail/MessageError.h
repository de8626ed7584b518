#pragma once
// The error of building or reading a mail message.
#include <stdexcept>

namespace mox {

class MessageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace mox
