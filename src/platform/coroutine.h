// The C++20 coroutine library under one name, numivo::co: the standard <coroutine> where the C++
// library has it, and the older <experimental/coroutine> where it does not (the web build's
// libc++ 14, whose compiler, clang 14, already takes C++20 coroutines with -std=c++20 and needs no
// -fcoroutines-ts). Only the names routine.h uses are brought in.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace numivo::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace numivo::co
#else
#include <experimental/coroutine>
// Clang 14 finds the experimental traits but warns that it will stop looking for them in clang 15;
// this library has no others, so the warning says nothing we can act on (it applies to the rest
// of each file that includes this header, where the routines are written).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace numivo::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace numivo::co
#endif
