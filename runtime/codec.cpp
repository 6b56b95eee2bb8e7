/*
 * Turns UTF-8 text into output bytes, either copied whole or reduced to its ASCII characters;
 * encoderFor picks which.
 */
#include "runtime/codec.hpp"

namespace rt {
namespace {

class Utf8Encoder final : public Encoder {
 public:
  std::string_view name() const noexcept override { return "UTF-8"; }
  bool encode(std::string_view utf8, std::string& out, Unencodable) override {
    out.append(utf8);
    return true;
  }
};

class AsciiEncoder final : public Encoder {
 public:
  std::string_view name() const noexcept override { return "ASCII"; }
  bool encode(std::string_view utf8, std::string& out, Unencodable policy) override {
    // Built apart, so that a failure halfway leaves out untouched.
    std::string encoded;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto byte = static_cast<unsigned char>(utf8[i]);
      if (byte < 0x80) {
        encoded += static_cast<char>(byte);
        continue;
      }
      if (policy == Unencodable::kFail)
        return false;
      // Steps over the continuation bytes, so that a character is handled once: from E2 in E2 82
      // AC, i moves on to AC.
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
        ++i;
    }
    out += encoded;
    return true;
  }
};

}  // namespace

std::unique_ptr<Encoder> encoderFor(std::string_view charsetName) {
  if (charsetName == "UTF-8" || charsetName == "utf-8" || charsetName == "UTF8") {
    return std::make_unique<Utf8Encoder>();
  }
  // Every other name, even "utf8", gets ASCII, so the result is never null.
  return std::make_unique<AsciiEncoder>();
}

}  // namespace rt
