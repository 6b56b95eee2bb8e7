#pragma once
// Character-set codecs: UTF-8 text in, the bytes of a character set out.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// What an encoder does with a character that its set cannot represent.
// Malformed UTF-8 in the text counts as such a character, byte by byte.
enum class Unencodable { kFail, kDrop };

// The character sets with a codec of their own. Plain UTF-16 and UTF-32 are
// big-endian, with a byte-order mark at the start of the stream; a decoder
// honours a mark of either order and takes big-endian without one.
enum class Charset {
  kUtf8,
  kUtf16,
  kUtf16Le,
  kUtf16Be,
  kUtf32,
  kUtf32Le,
  kUtf32Be,
  kAscii,
  kLatin1,
};

// The built-in set that a name selects: the UTF forms ignoring case and
// hyphens ("utf8", "UTF-16le"), ASCII and Latin-1 by their registered alias
// names exactly ("ANSI_X3.4-1968", "ISO-8859-1"). Other sets go through iconv.
std::optional<Charset> builtInCharset(std::string_view name);

// The preferred name of a built-in set, "UTF-16LE" or "US-ASCII".
std::string_view charsetName(Charset charset);

class Encoder {
 public:
  virtual ~Encoder() = default;
  virtual std::string_view name() const noexcept = 0;
  // Appends the encoding of utf8 to out. Returns false, with out unchanged,
  // when a character cannot be represented and the policy is kFail.
  virtual bool encode(std::string_view utf8, std::string& out, Unencodable policy) = 0;
};

// The encoder for a character-set name as nl_langinfo(CODESET) gives it: a
// built-in codec, else iconv without transliteration. A name that iconv does
// not know either falls back to ASCII, the set of the C locale.
std::unique_ptr<Encoder> encoderFor(std::string_view charsetName);

// The characters of bytes in a built-in set, or nothing when they are not a
// well-formed text of that set.
std::optional<std::u32string> decode(Charset charset, std::string_view bytes);

}  // namespace rt
