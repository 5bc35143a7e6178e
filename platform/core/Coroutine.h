#pragma once
// The coroutine types the routines are built on. Older standard libraries (the one the browser
// build links) keep them in <experimental/coroutine>; the compiler accepts either.
#if __has_include(<coroutine>)
#include <coroutine>
namespace dw::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace dw::co
#else
#include <experimental/coroutine>
namespace dw::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace dw::co
#endif
