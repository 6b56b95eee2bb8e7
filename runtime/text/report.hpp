#pragma once
// Failure reports: one line on standard error, "name: text", where name is the
// program's invocation name after the last '/'.

namespace rt {

// Reports the exception being handled, in one write; call it in a catch block
// only. Characters that the locale's set cannot represent are dropped.
void reportCurrentFailure() noexcept;

// Reports that there is no memory, and needs none to do so.
void reportOutOfMemory() noexcept;

}  // namespace rt
