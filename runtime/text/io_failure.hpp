#pragma once
// A failed write on an output handle.

#include <stdexcept>
#include <string_view>

namespace rt {

// Its text names the handle, the operation, the kind of failure and the detail:
// "<stdout>: commitBuffer: invalid argument (invalid character)".
class IoFailure : public std::runtime_error {
 public:
  // error is an errno value; EILSEQ for a character that cannot be encoded.
  IoFailure(std::string_view handle, int error);

  [[nodiscard]] bool isBrokenPipe() const noexcept;

 private:
  int error_;
};

}  // namespace rt
