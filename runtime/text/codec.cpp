#include "runtime/text/codec.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace rt {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kByteOrderMark = 0xFEFF;

bool isSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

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
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};
    default:
      return {0x80, 0xBF};
  }
}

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
  if (length == 0 || at + length > utf8.size())
    return {};
  if (length == 1)
    return {lead, 1};
  const auto [low, high] = secondByteRange(lead);
  if (byte(1) < low || byte(1) > high)
    return {};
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
    const int shift = order == ByteOrder::kBig ? 8 * (bytes - 1 - i) : 8 * i;
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

void appendUtf16(char32_t c, ByteOrder order, std::string& out) {
  if (c < 0x10000) {
    appendUnit(c, 2, order, out);
    return;
  }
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
      if (c > (charset == Charset::kAscii ? 0x7Fu : 0xFFu))
        return false;
      out += static_cast<char>(c);
      return true;
  }
  return false;
}

bool startsWithByteOrderMark(Charset charset) {
  return charset == Charset::kUtf16 || charset == Charset::kUtf32;
}

// Encodes utf8 character by character with appendOne(character bytes, code
// point, out), which returns false for a character it cannot represent.
template <typename AppendOne>
bool encodeEach(std::string_view utf8, std::string& out, Unencodable policy,
                AppendOne&& appendOne) {
  std::string encoded;
  for (std::size_t at = 0; at < utf8.size();) {
    const Step step = nextCharacter(utf8, at);
    const bool done =
        step.character && appendOne(utf8.substr(at, step.length), *step.character, encoded);
    if (!done && policy == Unencodable::kFail)
      return false;
    at += step.length;
  }
  out += encoded;
  return true;
}

class BuiltInEncoder final : public Encoder {
 public:
  explicit BuiltInEncoder(Charset charset)
      : charset_(charset), markPending_(startsWithByteOrderMark(charset)) {}

  std::string_view name() const noexcept override { return charsetName(charset_); }

  bool encode(std::string_view utf8, std::string& out, Unencodable policy) override {
    std::string encoded;
    if (!encodeEach(utf8, encoded, policy, [this](std::string_view, char32_t c, std::string& to) {
          return appendCharacter(charset_, c, to);
        })) {
      return false;
    }
    if (markPending_ && !encoded.empty()) {
      appendCharacter(charset_, kByteOrderMark, out);
      markPending_ = false;
    }
    out += encoded;
    return true;
  }

 private:
  const Charset charset_;
  bool markPending_;  // the stream's first bytes are still to come
};

// Converts through iconv. Every write ends in the initial shift state, so a
// failed write leaves nothing behind that the next one depends on.
class IconvEncoder final : public Encoder {
 public:
  static std::unique_ptr<Encoder> open(std::string_view charsetName) {
    const std::string name(charsetName);
    const iconv_t converter = iconv_open(name.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
      return nullptr;
    return std::unique_ptr<Encoder>(new IconvEncoder(name, converter));
  }
  ~IconvEncoder() override { iconv_close(converter_); }

  std::string_view name() const noexcept override { return name_; }

  bool encode(std::string_view utf8, std::string& out, Unencodable policy) override {
    std::string encoded;
    const bool done = encodeEach(
        utf8, encoded, policy,
        [this](std::string_view bytes, char32_t, std::string& to) { return convert(bytes, to); });
    if (!done) {
      iconv(converter_, nullptr, nullptr, nullptr, nullptr);
      return false;
    }
    resetShiftState(encoded);
    out += encoded;
    return true;
  }

 private:
  IconvEncoder(std::string name, iconv_t converter)
      : name_(std::move(name)), converter_(converter) {}

  // Converts the bytes of one character. A count of irreversible conversions
  // means a substitute was written, which is no representation either.
  bool convert(std::string_view character, std::string& out) {
    std::array<char, 64> buffer;
    char* in = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    const std::size_t result = iconv(converter_, &in, &inLeft, &to, &toLeft);
    if (result != 0)
      return false;
    out.append(buffer.data(), to);
    return true;
  }

  void resetShiftState(std::string& out) {
    std::array<char, 64> buffer;
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    iconv(converter_, nullptr, nullptr, &to, &toLeft);
    out.append(buffer.data(), to);
  }

  const std::string name_;
  const iconv_t converter_;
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

ByteOrder byteOrderOf(Charset charset) {
  return charset == Charset::kUtf16Le || charset == Charset::kUtf32Le ? ByteOrder::kLittle
                                                                      : ByteOrder::kBig;
}

std::uint32_t readUnit(std::string_view bytes, std::size_t at, int width, ByteOrder order) {
  std::uint32_t unit = 0;
  for (int i = 0; i < width; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const int shift = order == ByteOrder::kBig ? 8 * (width - 1 - i) : 8 * i;
    unit |= std::uint32_t{byte} << shift;
  }
  return unit;
}

// Takes a byte-order mark off the front of a plain UTF-16 or UTF-32 text and
// returns the order it names; big-endian when there is none.
ByteOrder takeByteOrderMark(std::string_view& bytes, int width) {
  if (bytes.size() < static_cast<std::size_t>(width))
    return ByteOrder::kBig;
  for (const ByteOrder order : {ByteOrder::kBig, ByteOrder::kLittle}) {
    if (readUnit(bytes, 0, width, order) == kByteOrderMark) {
      bytes.remove_prefix(width);
      return order;
    }
  }
  return ByteOrder::kBig;
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string text;
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = nextCharacter(bytes, at);
    if (!step.character)
      return std::nullopt;
    text += *step.character;
    at += step.length;
  }
  return text;
}

std::optional<std::u32string> decodeSingleBytes(std::string_view bytes, char32_t highest) {
  std::u32string text;
  for (const char byte : bytes) {
    const char32_t c = static_cast<unsigned char>(byte);
    if (c > highest)
      return std::nullopt;
    text += c;
  }
  return text;
}

std::optional<std::u32string> decodeUtf16(std::string_view bytes, ByteOrder order) {
  if (bytes.size() % 2 != 0)
    return std::nullopt;
  std::u32string text;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const char32_t unit = readUnit(bytes, at, 2, order);
    if (!isSurrogate(unit)) {
      text += unit;
      continue;
    }
    if (unit >= 0xDC00 || at + 2 >= bytes.size())
      return std::nullopt;
    const char32_t low = readUnit(bytes, at + 2, 2, order);
    if (low < 0xDC00 || low > 0xDFFF)
      return std::nullopt;
    text += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    at += 2;
  }
  return text;
}

std::optional<std::u32string> decodeUtf32(std::string_view bytes, ByteOrder order) {
  if (bytes.size() % 4 != 0)
    return std::nullopt;
  std::u32string text;
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    const char32_t c = readUnit(bytes, at, 4, order);
    if (c > kMaxCodePoint || isSurrogate(c))
      return std::nullopt;
    text += c;
  }
  return text;
}

}  // namespace

std::optional<Charset> builtInCharset(std::string_view name) {
  if (const auto utf = lookUp(kFoldedUtfNames, foldCaseAndHyphens(name)))
    return utf;
  return lookUp(kAliasNames, name);
}

std::string_view charsetName(Charset charset) {
  switch (charset) {
    case Charset::kUtf8:
      return "UTF-8";
    case Charset::kUtf16:
      return "UTF-16";
    case Charset::kUtf16Le:
      return "UTF-16LE";
    case Charset::kUtf16Be:
      return "UTF-16BE";
    case Charset::kUtf32:
      return "UTF-32";
    case Charset::kUtf32Le:
      return "UTF-32LE";
    case Charset::kUtf32Be:
      return "UTF-32BE";
    case Charset::kAscii:
      return "US-ASCII";
    case Charset::kLatin1:
      return "ISO-8859-1";
  }
  return "";
}

std::unique_ptr<Encoder> encoderFor(std::string_view charsetName) {
  if (const auto charset = builtInCharset(charsetName)) {
    return std::make_unique<BuiltInEncoder>(*charset);
  }
  if (auto converter = IconvEncoder::open(charsetName))
    return converter;
  return std::make_unique<BuiltInEncoder>(Charset::kAscii);
}

std::optional<std::u32string> decode(Charset charset, std::string_view bytes) {
  switch (charset) {
    case Charset::kUtf8:
      return decodeUtf8(bytes);
    case Charset::kAscii:
      return decodeSingleBytes(bytes, 0x7F);
    case Charset::kLatin1:
      return decodeSingleBytes(bytes, 0xFF);
    case Charset::kUtf16:
      return decodeUtf16(bytes, takeByteOrderMark(bytes, 2));
    case Charset::kUtf16Le:
    case Charset::kUtf16Be:
      return decodeUtf16(bytes, byteOrderOf(charset));
    case Charset::kUtf32:
      return decodeUtf32(bytes, takeByteOrderMark(bytes, 4));
    case Charset::kUtf32Le:
    case Charset::kUtf32Be:
      return decodeUtf32(bytes, byteOrderOf(charset));
  }
  return std::nullopt;
}

}  // namespace rt
