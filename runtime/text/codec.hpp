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
// big-endian, with a byte-order mark at the start of the stream.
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
[[nodiscard]] std::optional<Charset> builtInCharset(std::string_view name);

// The name of the character-type locale's set.
[[nodiscard]] const char* localeCharsetName();

// Encodes the successive texts of one stream. Not thread-safe.
class Encoder {
 public:
  virtual ~Encoder() = default;
  // The bytes of utf8; nothing when a character cannot be represented and the
  // policy is kFail.
  [[nodiscard]] virtual std::optional<std::string> encode(std::string_view utf8,
                                                          Unencodable policy) = 0;
};

// The encoder for a character set: a built-in codec, else iconv without
// transliteration. A name that iconv does not know either falls back to ASCII,
// the set of the C locale.
[[nodiscard]] std::unique_ptr<Encoder> encoderFor(const char* charsetName);

// Text that came from the user in the named set, without the bytes that are no
// character of it. Text in a set that iconv does not know is returned as it is.
[[nodiscard]] std::string toUtf8(const char* charsetName, std::string_view bytes);

}  // namespace rt
