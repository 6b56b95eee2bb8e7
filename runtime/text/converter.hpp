#pragma once
// A conversion from one character set to another by the system's iconv.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Converter {
 public:
  // Nothing when iconv does not know both sets.
  [[nodiscard]] static std::optional<Converter> open(const char* from, const char* to);

  // Moves characters from the front of in to the end of out. False when it has
  // stopped at bytes that are malformed or have no exact counterpart.
  [[nodiscard]] bool convert(std::string_view& in, std::string& out);
  // The bytes that end the text so far; the next begins in the initial state.
  [[nodiscard]] std::string finish();

 private:
  explicit Converter(void* descriptor);

  std::unique_ptr<void, int (*)(void*)> descriptor_;
};

}  // namespace rt
