/*
 * The tests follow text in both directions: a set's name selects a built-in set or none, an
 * encoder turns UTF-8 into the set's bytes, and toUtf8 turns such bytes back. What a set cannot
 * hold makes the whole text fail under kFail but loses only the offending characters under kDrop.
 * An encoder keeps state between calls, so tests about a stream reuse one, while encoded takes a
 * new one each time.
 */
#include "runtime/text/codec.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rt {
namespace {

struct NameCase {
  std::string_view name;
  // Empty means only that no built-in set has this name; ISO-8859-15 and KOI8-R are such names and
  // still encode in the tests below.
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

std::optional<std::string> encoded(const char* charsetName, std::string_view utf8,
                                   Unencodable policy = Unencodable::kFail) {
  return encoderFor(charsetName)->encode(utf8, policy);
}

TEST(Encoders, BuiltInOnesGiveTheseBytes) {
  // A, Á, the euro sign and U+1F600, outside the Basic Multilingual Plane.
  constexpr std::string_view kMixed = "A\xC3\x81\xE2\x82\xAC\xF0\x9F\x98\x80";
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes, at which a plain literal would be cut off. In UTF-16,
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00. The names without a byte order yield big-endian bytes after a mark.
  const std::pair<const char*, std::string_view> cases[] = {
      {"UTF-8", kMixed},
      {"UTF-16BE", "\x00\x41\x00\xC1\x20\xAC\xD8\x3D\xDE\x00"sv},
      {"UTF-16LE", "\x41\x00\xC1\x00\xAC\x20\x3D\xD8\x00\xDE"sv},
      {"UTF-16", "\xFE\xFF\x00\x41\x00\xC1\x20\xAC\xD8\x3D\xDE\x00"sv},
      {"UTF-32BE", "\0\0\0\x41\0\0\0\xC1\0\0\x20\xAC\0\x01\xF6\x00"sv},
      {"UTF-32LE", "\x41\0\0\0\xC1\0\0\0\xAC\x20\0\0\x00\xF6\x01\0"sv},
      {"UTF-32", "\0\0\xFE\xFF\0\0\0\x41\0\0\0\xC1\0\0\x20\xAC\0\x01\xF6\x00"sv},
  };
  for (const auto& [name, bytes] : cases)
    EXPECT_EQ(encoded(name, kMixed), bytes) << name;
  // U+00FF is the last character of Latin-1, so this covers the set's upper edge.
  EXPECT_EQ(encoded("ISO-8859-1", "A\xC3\x81\xC3\xBF"), "A\xC1\xFF");
}

TEST(Encoders, PlainUtf16MarksOnlyTheStartOfTheStream) {
  const auto encoder = encoderFor("UTF-16");
  // An empty text neither writes the mark nor uses it up: the mark still comes with A.
  EXPECT_EQ(encoder->encode("", Unencodable::kFail), "");
  EXPECT_EQ(encoder->encode("A", Unencodable::kFail), std::string("\xFE\xFF\0A", 4));
  EXPECT_EQ(encoder->encode("B", Unencodable::kFail), std::string("\0B", 2));
}

TEST(Encoders, FailOnAnUnencodableCharacter) {
  // Each text begins with letters that its set can hold, so nullopt shows that no partial result
  // is returned. The bytes ED A0 80 would decode to U+D800, and F4 90 80 80 to U+110000, one past
  // the limit.
  const char* unencodable[][2] = {
      {"ANSI_X3.4-1968", "Area \xC3\x81"},
      {"ISO-8859-1", "Area \xE2\x82\xAC"},
      {"KOI8-R", "Area \xC3\x81"},
      {"UTF-8", "Area \xC3"},              // malformed input counts as unencodable
      {"UTF-16LE", "Area \xED\xA0\x80"},   // so does an encoded surrogate,
      {"UTF-8", "Area \xC0\x80"},          // an overlong form
      {"UTF-8", "Area \xF4\x90\x80\x80"},  // and one above U+10FFFF
  };
  for (const auto& [name, text] : unencodable) {
    EXPECT_EQ(encoded(name, text), std::nullopt) << name;
  }
}

TEST(Encoders, DropWhatTheSetCannotRepresentAndKeepTheRest) {
  EXPECT_EQ(encoded("ANSI_X3.4-1968", "\xC3\x81rea: 1\xE2\x82\xAC", Unencodable::kDrop), "rea: 1");
  EXPECT_EQ(encoded("no such set", "\xC3\x81rea", Unencodable::kDrop), "rea");  // as ASCII
  EXPECT_EQ(encoded("UTF-8", "a\xFF\x80z", Unencodable::kDrop), "az");
  // KOI8-R has no Á, but it holds Ж, which is D0 96 in UTF-8 and F6 here.
  EXPECT_EQ(encoded("KOI8-R", "\xC3\x81x\xD0\x96", Unencodable::kDrop), "x\xF6");
}

TEST(Encoders, IconvConvertsWhatItsSetHolds) {
  EXPECT_EQ(encoded("ISO-8859-15", "\xC3\x81 \xE2\x82\xAC"), "\xC1 \xA4");
  // A failure leaves the converter ready for the next text.
  const auto encoder = encoderFor("ISO-8859-15");
  EXPECT_EQ(encoder->encode("\xE2\x80\x9C", Unencodable::kFail), std::nullopt);
  EXPECT_EQ(encoder->encode("ok", Unencodable::kFail), "ok");
}

TEST(ToUtf8, KeepsEveryCharacterOfTheSetAndNothingElse) {
  EXPECT_EQ(toUtf8("KOI8-R", "\xD0\xCC\xCF\xDD\xC1\xC4\xD8"), "площадь");
  // The stray FF and the lone lead byte CC at the end are dropped, and the pairs CC CC and C0 D1
  // around them survive.
  EXPECT_EQ(toUtf8("EUC-JP", "\xCC\xCC\xFF\xC0\xD1\xCC"), "面積");  // malformed, cut short
  EXPECT_EQ(toUtf8("CP949", "a\xA2\xE8"), "a");  // iconv fails only after reading the pair
  const std::string padding(200, 'x');
  // The 201 input bytes become 202, since á takes two bytes in UTF-8, so the input's length is no
  // bound for the result's.
  EXPECT_EQ(toUtf8("ISO-8859-1", padding + "\xE1"), padding + "á");
}

}  // namespace
}  // namespace rt
