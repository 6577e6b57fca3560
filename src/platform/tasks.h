// Work started beside the frames: on a thread of its own where the build has threads, and on the
// main thread, when its result is first asked for, where it has none (the web build, which has no
// threads; and a desktop build with NUMIVO_NO_THREADS, which tests that path).
//
//   std::future<Sounds> made = StartTask(BuildSounds);   // ... made.get() waits or runs it
//
// With threads, StartTask throws std::system_error when no thread can be had, as std::async does;
// callers catch it and do the work where it is needed. Depends on the C++ library only.
#pragma once

#include <future>
#include <type_traits>
#include <utility>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__) && !defined(NUMIVO_NO_THREADS)
#define NUMIVO_NO_THREADS 1
#endif

namespace numivo {

#if defined(NUMIVO_NO_THREADS)
inline constexpr bool kTasksOnThreads = false;
#else
inline constexpr bool kTasksOnThreads = true;
#endif

template <class F>
std::future<std::invoke_result_t<std::decay_t<F>&>> StartTask(F&& work) {
    if constexpr (kTasksOnThreads)
        return std::async(std::launch::async, std::forward<F>(work));
    else
        return std::async(std::launch::deferred, std::forward<F>(work));
}

}  // namespace numivo
