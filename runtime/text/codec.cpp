/*
 * Turns UTF-8 text into the bytes of a named character set. The name selects a built-in encoder if
 * it can, then one over iconv, and ASCII when neither knows it. Both kinds walk the text through
 * one loop, which decodes and checks each character and leaves only the appending to them. A
 * built-in encoder may hold a byte-order mark until the first bytes go out, so an encoder belongs
 * to one stream. The way back to UTF-8 goes through iconv alone.
 */
#include "runtime/text/codec.hpp"

#include <langinfo.h>

#include <array>
#include <cstdint>
#include <utility>

#include "runtime/text/converter.hpp"

namespace rt {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

// One step through UTF-8 text: a character and the bytes it took, or, for a
// malformed sequence, no character and one byte to skip.
struct Step {
  std::optional<char32_t> character;
  std::size_t length = 1;
};

// The lowest and highest second byte that a lead byte allows; only well-formed
// sequences pass: no overlong forms, no surrogates, nothing above U+10FFFF.
std::pair<unsigned, unsigned> secondByteRange(unsigned lead) {
  switch (lead) {
    // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte starts at A0.
    case 0xE0:
      return {0xA0, 0xBF};
    // ED A0 80 would be U+D800, the first surrogate.
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    // F4 90 80 80 would be U+110000, one past the last code point.
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

// Gives 0 for a byte that can start no sequence: the continuation bytes 80 to BF, C0 and C1, whose
// two-byte forms would be overlong, and F5 to FF, which would lead beyond U+10FFFF.
std::size_t sequenceLength(unsigned lead) {
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 0;
}

Step nextCharacter(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
  const unsigned lead = byte(0);
  const std::size_t length = sequenceLength(lead);
  // This comes before the later bytes are read, so a sequence cut off by the end of the text
  // counts as malformed and is not read past that end.
  if (length == 0 || at + length > utf8.size())
    return {};
  if (length == 1)
    return {lead, 1};
  const auto [low, high] = secondByteRange(lead);
  if (byte(1) < low || byte(1) > high)
    return {};
  // The mask keeps the lead byte's payload: 1F, 0F or 07 for lengths 2, 3 and 4. E2 82 AC starts
  // with 2, becomes 82 and then 20AC, the euro sign.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      return {};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return {c, length};
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // U+20AC takes two continuation bytes: E0 combined with 2 gives E2, then the shifts 6 and 0 give
  // 82 and AC.
  const int continuations = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  constexpr std::array<unsigned, 4> kLeadMarks = {0x00, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLeadMarks[continuations] | (c >> (6 * continuations)));
  for (int shift = 6 * (continuations - 1); shift >= 0; shift -= 6) {
    out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
  }
}

enum class ByteOrder { kLittle, kBig };

void appendUnit(std::uint32_t unit, int bytes, ByteOrder order, std::string& out) {
  for (int i = 0; i < bytes; ++i) {
    // For 20AC in two bytes, big-endian shifts by 8 and then 0, giving 20 AC; little-endian shifts
    // by 0 and then 8, giving AC 20.
    const int shift = order == ByteOrder::kBig ? 8 * (bytes - 1 - i) : 8 * i;
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

void appendUtf16(char32_t c, ByteOrder order, std::string& out) {
  if (c < 0x10000) {
    appendUnit(c, 2, order, out);
    return;
  }
  // The 20 bits of the offset are split over a surrogate pair: U+1F600 has the offset F600, whose
  // upper ten bits are 3D and lower ten 200, giving D83D DE00.
  const char32_t offset = c - 0x10000;
  appendUnit(0xD800 | (offset >> 10), 2, order, out);
  appendUnit(0xDC00 | (offset & 0x3FF), 2, order, out);
}

// Appends one character of a built-in set; false when the set lacks it.
bool appendCharacter(Charset charset, char32_t c, std::string& out) {
  switch (charset) {
    case Charset::kUtf8:
      appendUtf8(c, out);
      return true;
    case Charset::kUtf16:
    case Charset::kUtf16Be:
      appendUtf16(c, ByteOrder::kBig, out);
      return true;
    case Charset::kUtf16Le:
      appendUtf16(c, ByteOrder::kLittle, out);
      return true;
    case Charset::kUtf32:
    case Charset::kUtf32Be:
      appendUnit(c, 4, ByteOrder::kBig, out);
      return true;
    case Charset::kUtf32Le:
      appendUnit(c, 4, ByteOrder::kLittle, out);
      return true;
    case Charset::kAscii:
    case Charset::kLatin1:
      // Up to its limit, each of the two sets has byte values equal to the code points.
      if (c > (charset == Charset::kAscii ? 0x7Fu : 0xFFu))
        return false;
      out += static_cast<char>(c);
      return true;
  }
  return false;
}

// Encodes utf8 character by character with appendOne(character bytes, code
// point, out), which returns false for a character it cannot represent.
template <typename AppendOne>
std::optional<std::string> encodeEach(std::string_view utf8, Unencodable policy,
                                      AppendOne appendOne) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const Step step = nextCharacter(utf8, at);
    const bool done =
        step.character && appendOne(utf8.substr(at, step.length), *step.character, out);
    if (!done && policy == Unencodable::kFail)
      return std::nullopt;
    at += step.length;
  }
  return out;
}

class BuiltInEncoder final : public Encoder {
 public:
  explicit BuiltInEncoder(Charset charset) : charset_(charset) {
    if (charset == Charset::kUtf16 || charset == Charset::kUtf32)
      appendCharacter(charset, kByteOrderMark, pendingMark_);
  }

  std::optional<std::string> encode(std::string_view utf8, Unencodable policy) override {
    auto bytes = encodeEach(utf8, policy, [this](std::string_view, char32_t c, std::string& out) {
      return appendCharacter(charset_, c, out);
    });
    // The exchange empties the mark, so it goes out once. A text that fails or yields no bytes
    // leaves it waiting for the next.
    if (bytes && !bytes->empty())
      bytes->insert(0, std::exchange(pendingMark_, {}));
    return bytes;
  }

 private:
  const Charset charset_;
  std::string pendingMark_;  // goes before the stream's first bytes
};

// Converts through iconv. Every text ends in the initial shift state, so a
// failed one leaves nothing behind that the next one depends on.
class IconvEncoder final : public Encoder {
 public:
  explicit IconvEncoder(Converter converter) : converter_(std::move(converter)) {}

  std::optional<std::string> encode(std::string_view utf8, Unencodable policy) override {
    auto bytes =
        encodeEach(utf8, policy, [this](std::string_view character, char32_t, std::string& out) {
          // character is the lambda's own view, so convert may shorten it without moving the
          // loop's position.
          return converter_.convert(character, out);
        });
    // Needed even when the text failed, because it also resets the converter; the ending is then
    // dropped.
    const std::string ending = converter_.finish();
    if (bytes)
      *bytes += ending;
    return bytes;
  }

 private:
  Converter converter_;
};

std::string foldCaseAndHyphens(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == '-')
      continue;
    folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return folded;
}

struct NamedCharset {
  std::string_view name;
  Charset charset;
};

// Spelled as foldCaseAndHyphens leaves them: an entry with a hyphen or a small letter would never
// match.
constexpr std::array<NamedCharset, 7> kFoldedUtfNames = {{
    {"UTF8", Charset::kUtf8},
    {"UTF16", Charset::kUtf16},
    {"UTF16LE", Charset::kUtf16Le},
    {"UTF16BE", Charset::kUtf16Be},
    {"UTF32", Charset::kUtf32},
    {"UTF32LE", Charset::kUtf32Le},
    {"UTF32BE", Charset::kUtf32Be},
}};

constexpr std::array<NamedCharset, 19> kAliasNames = {{
    {"ANSI_X3.4-1968", Charset::kAscii},
    {"iso-ir-6", Charset::kAscii},
    {"ANSI_X3.4-1986", Charset::kAscii},
    {"ISO_646.irv:1991", Charset::kAscii},
    {"ISO646-US", Charset::kAscii},
    {"US-ASCII", Charset::kAscii},
    {"us", Charset::kAscii},
    {"IBM367", Charset::kAscii},
    {"cp367", Charset::kAscii},
    {"csASCII", Charset::kAscii},
    {"ISO_8859-1:1987", Charset::kLatin1},
    {"iso-ir-100", Charset::kLatin1},
    {"ISO_8859-1", Charset::kLatin1},
    {"ISO-8859-1", Charset::kLatin1},
    {"latin1", Charset::kLatin1},
    {"l1", Charset::kLatin1},
    {"IBM819", Charset::kLatin1},
    {"CP819", Charset::kLatin1},
    {"csISOLatin1", Charset::kLatin1},
}};

template <std::size_t N>
std::optional<Charset> lookUp(const std::array<NamedCharset, N>& table, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name)
      return entry.charset;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Charset> builtInCharset(std::string_view name) {
  if (const auto utf = lookUp(kFoldedUtfNames, foldCaseAndHyphens(name)))
    return utf;
  // The aliases are compared with the name as given, so "us-ascii" is not found here and is left
  // to iconv.
  return lookUp(kAliasNames, name);
}

const char* localeCharsetName() {
  return nl_langinfo(CODESET);
}

std::unique_ptr<Encoder> encoderFor(const char* charsetName) {
  if (const auto charset = builtInCharset(charsetName))
    return std::make_unique<BuiltInEncoder>(*charset);
  if (auto converter = Converter::open("UTF-8", charsetName))
    return std::make_unique<IconvEncoder>(std::move(*converter));
  return std::make_unique<BuiltInEncoder>(Charset::kAscii);
}

std::string toUtf8(const char* charsetName, std::string_view bytes) {
  auto converter = Converter::open(charsetName, "UTF-8");
  if (!converter)
    return std::string(bytes);
  // convert takes what it has read off the front of bytes, so after a stop the loop drops one byte
  // and resumes behind it.
  std::string utf8;
  // Some sets' converters read past the bad bytes before they stop, so none may be left.
  while (!converter->convert(bytes, utf8) && !bytes.empty())
    bytes.remove_prefix(1);
  return utf8 + converter->finish();
}

}  // namespace rt
