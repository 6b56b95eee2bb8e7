#pragma once
// Character-set codecs: UTF-8 text in, the bytes of a character set out.

#include <memory>
#include <string>
#include <string_view>

namespace rt {

// What an encoder does with a character that its set cannot represent.
enum class Unencodable { kFail, kDrop };

class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual std::string_view name() const noexcept = 0;
  // Appends the encoding of utf8 to out. Returns false, with out unchanged,
  // when a character cannot be represented and the policy is kFail.
  virtual bool encode(std::string_view utf8, std::string& out, Unencodable policy) = 0;
};

// The encoder for a character-set name as nl_langinfo(CODESET) gives it.
std::unique_ptr<Encoder> encoderFor(std::string_view charsetName);

}  // namespace rt
