#include "runtime/text/codec.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace rt {
namespace {

struct NameCase {
  std::string_view name;
  std::optional<Charset> charset;
};

TEST(CharsetNames, SelectTheBuiltInSetOrNone) {
  const NameCase cases[] = {
      {"UTF-8", Charset::kUtf8},
      {"utf8", Charset::kUtf8},
      {"U-T-F-8", Charset::kUtf8},
      {"UTF-16", Charset::kUtf16},
      {"UTF-16le", Charset::kUtf16Le},
      {"utf16BE", Charset::kUtf16Be},
      {"UTF32", Charset::kUtf32},
      {"utf-32-le", Charset::kUtf32Le},
      {"utf32BE", Charset::kUtf32Be},
      {"ANSI_X3.4-1968", Charset::kAscii},
      {"US-ASCII", Charset::kAscii},
      {"csASCII", Charset::kAscii},
      {"ISO-8859-1", Charset::kLatin1},
      {"ISO_8859-1:1987", Charset::kLatin1},
      {"latin1", Charset::kLatin1},
      {"CP819", Charset::kLatin1},
      // Aliases match exactly; only the UTF forms fold case and hyphens.
      {"us-ascii", std::nullopt},
      {"ansi_x3.4-1968", std::nullopt},
      {"LATIN1", std::nullopt},
      {"ISO88591", std::nullopt},
      {"UTF_8", std::nullopt},
      {"UTF-7", std::nullopt},
      {"ISO-8859-15", std::nullopt},
      {"KOI8-R", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(builtInCharset(c.name), c.charset) << c.name;
  }
}

TEST(CharsetNames, OthersGoThroughIconvAndUnknownOnesFallBackToAscii) {
  EXPECT_EQ(encoderFor("utf-16le")->name(), "UTF-16LE");
  EXPECT_EQ(encoderFor("ANSI_X3.4-1968")->name(), "US-ASCII");
  EXPECT_EQ(encoderFor("KOI8-R")->name(), "KOI8-R");
  EXPECT_EQ(encoderFor("ISO-8859-15")->name(), "ISO-8859-15");
  EXPECT_EQ(encoderFor("no such set")->name(), "US-ASCII");
}

std::string encoded(std::string_view charsetName, std::string_view utf8,
                    Unencodable policy = Unencodable::kFail) {
  std::string out = "kept";
  if (!encoderFor(charsetName)->encode(utf8, out, policy))
    return "failed, kept " + out;
  return out.substr(4);
}

// A, Á, the euro sign and U+1F600, outside the Basic Multilingual Plane.
constexpr std::string_view kMixed = "A\xC3\x81\xE2\x82\xAC\xF0\x9F\x98\x80";
const std::u32string kMixedCharacters = U"A\u00C1\u20AC\U0001F600";

TEST(BuiltInCodecs, EncodeTheCharactersAndDecodeThemBack) {
  struct RoundTrip {
    Charset charset;
    std::string_view bytes;
  };
  using namespace std::string_view_literals;
  const RoundTrip cases[] = {
      {Charset::kUtf8, kMixed},
      {Charset::kUtf16Be, "\x00\x41\x00\xC1\x20\xAC\xD8\x3D\xDE\x00"sv},
      {Charset::kUtf16Le, "\x41\x00\xC1\x00\xAC\x20\x3D\xD8\x00\xDE"sv},
      {Charset::kUtf16, "\xFE\xFF\x00\x41\x00\xC1\x20\xAC\xD8\x3D\xDE\x00"sv},
      {Charset::kUtf32Be, "\0\0\0\x41\0\0\0\xC1\0\0\x20\xAC\0\x01\xF6\x00"sv},
      {Charset::kUtf32Le, "\x41\0\0\0\xC1\0\0\0\xAC\x20\0\0\x00\xF6\x01\0"sv},
      {Charset::kUtf32, "\0\0\xFE\xFF\0\0\0\x41\0\0\0\xC1\0\0\x20\xAC\0\x01\xF6\x00"sv},
  };
  for (const auto& c : cases) {
    const std::string_view name = charsetName(c.charset);
    EXPECT_EQ(encoded(name, kMixed), c.bytes) << name;
    EXPECT_EQ(decode(c.charset, c.bytes), kMixedCharacters) << name;
  }
  EXPECT_EQ(encoded("ISO-8859-1", "A\xC3\x81\xC3\xBF"), "A\xC1\xFF");
  EXPECT_EQ(decode(Charset::kLatin1, "A\xC1\xFF"), U"A\u00C1\u00FF");
  EXPECT_EQ(decode(Charset::kAscii, "Area"), U"Area");
}

TEST(BuiltInCodecs, PlainUtf16AndUtf32MarkOnlyTheStartOfTheStream) {
  const auto encoder = encoderFor("UTF-16");
  std::string out;
  ASSERT_TRUE(encoder->encode("", out, Unencodable::kFail));
  ASSERT_TRUE(encoder->encode("A", out, Unencodable::kFail));
  ASSERT_TRUE(encoder->encode("B", out, Unencodable::kFail));
  EXPECT_EQ(out, std::string("\xFE\xFF\0A\0B", 6));
  using namespace std::string_view_literals;
  EXPECT_EQ(decode(Charset::kUtf16, "\xFF\xFE\x41\x00"sv), U"A");  // a little-endian mark
  EXPECT_EQ(decode(Charset::kUtf16, "\x00\x41"sv), U"A");          // no mark: big-endian
  EXPECT_EQ(decode(Charset::kUtf32, "\xFF\xFE\0\0\x41\0\0\0"sv), U"A");
}

TEST(BuiltInCodecs, DecodingRejectsMalformedBytes) {
  using namespace std::string_view_literals;
  EXPECT_EQ(decode(Charset::kUtf8, "\xC0\x80"), std::nullopt);               // overlong
  EXPECT_EQ(decode(Charset::kUtf8, "\xED\xA0\x80"), std::nullopt);           // a surrogate
  EXPECT_EQ(decode(Charset::kUtf8, "\xF4\x90\x80\x80"), std::nullopt);       // above U+10FFFF
  EXPECT_EQ(decode(Charset::kUtf8, "\xE2\x82"), std::nullopt);               // cut short
  EXPECT_EQ(decode(Charset::kUtf16Be, "\xD8\x3D\x00\x41"sv), std::nullopt);  // lone high half
  EXPECT_EQ(decode(Charset::kUtf16Be, "\xDE\x00"sv), std::nullopt);          // lone low half
  EXPECT_EQ(decode(Charset::kUtf16Be, "\x00"sv), std::nullopt);
  EXPECT_EQ(decode(Charset::kUtf32Be, "\0\x11\0\0"sv), std::nullopt);
  EXPECT_EQ(decode(Charset::kAscii, "\xC1"), std::nullopt);
}

TEST(Encoders, FailOnAnUnencodableCharacterAndLeaveTheOutputAlone) {
  const std::string_view unencodable[][2] = {
      {"ANSI_X3.4-1968", "Area \xC3\x81"},
      {"ISO-8859-1", "Area \xE2\x82\xAC"},
      {"KOI8-R", "Area \xC3\x81"},
      {"UTF-8", "Area \xC3"},             // malformed input counts as unencodable
      {"UTF-16LE", "Area \xED\xA0\x80"},  // so does an encoded surrogate
  };
  for (const auto& [name, text] : unencodable) {
    EXPECT_EQ(encoded(name, text), "failed, kept kept") << name;
  }
}

TEST(Encoders, DropWhatTheSetCannotRepresentAndKeepTheRest) {
  EXPECT_EQ(encoded("ANSI_X3.4-1968", "\xC3\x81rea: 1\xE2\x82\xAC", Unencodable::kDrop), "rea: 1");
  EXPECT_EQ(encoded("UTF-8", "a\xFF\x80z", Unencodable::kDrop), "az");
  EXPECT_EQ(encoded("KOI8-R", "\xC3\x81x\xD0\x96", Unencodable::kDrop), "x\xF6");
}

TEST(Encoders, IconvConvertsWhatItsSetHolds) {
  EXPECT_EQ(encoded("ISO-8859-15", "\xC3\x81 \xE2\x82\xAC"), "\xC1 \xA4");
  // A failure leaves the converter ready for the next text.
  const auto encoder = encoderFor("ISO-8859-15");
  std::string out;
  EXPECT_FALSE(encoder->encode("\xE2\x80\x9C", out, Unencodable::kFail));
  EXPECT_TRUE(encoder->encode("ok", out, Unencodable::kFail));
  EXPECT_EQ(out, "ok");
}

}  // namespace
}  // namespace rt
