/*
 * Runs an iconv descriptor over a small stack buffer, in as many rounds as the input needs. The
 * descriptor is closed with its owner, and open checks for failure first, so a failed one is never
 * passed to iconv_close.
 */
#include "runtime/text/converter.hpp"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace rt {
namespace {

using Buffer = std::array<char, 64>;  // more than any one character takes

constexpr auto kStopped = static_cast<std::size_t>(-1);

}  // namespace

Converter::Converter(iconv_t descriptor) : descriptor_(descriptor, iconv_close) {}

std::optional<Converter> Converter::open(const char* from, const char* to) {
  const iconv_t descriptor = iconv_open(to, from);
  if (descriptor == reinterpret_cast<iconv_t>(-1))
    return std::nullopt;
  return Converter(descriptor);
}

bool Converter::convert(std::string_view& in, std::string& out) {
  for (;;) {
    Buffer buffer;
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = buffer.data();
    std::size_t toLeft = buffer.size();
    const std::size_t substitutes = iconv(descriptor_.get(), &from, &fromLeft, &to, &toLeft);
    // A full buffer is no failure: its bytes are appended and another round goes on from there.
    // Other stops return false, with in starting at the offending bytes.
    const bool bufferFull = substitutes == kStopped && errno == E2BIG;
    if (substitutes != 0 && substitutes != kStopped)
      return false;  // a look-alike is no counterpart
    in.remove_prefix(in.size() - fromLeft);
    out.append(buffer.data(), to);
    if (!bufferFull)
      return substitutes == 0;
  }
}

std::string Converter::finish() {
  Buffer buffer;
  char* to = buffer.data();
  std::size_t toLeft = buffer.size();
  // Without input, iconv writes the sequence back to the initial shift state, if one is due, and
  // resets itself.
  iconv(descriptor_.get(), nullptr, nullptr, &to, &toLeft);
  return std::string(buffer.data(), to);
}

}  // namespace rt
