// Clang's thread-safety annotations. Under clang with -Wthread-safety the compiler checks
// that every field marked GUARDED_BY(mu) is only touched with `mu` held; other compilers
// see nothing. Use them with the annotated Mutex of platform/mutex.h (std::mutex is not
// annotated in the standard library this project builds with).
#pragma once

#if defined(__clang__)
#define VONEL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define VONEL_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) VONEL_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY VONEL_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) VONEL_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) VONEL_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) VONEL_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) VONEL_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) VONEL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) VONEL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) VONEL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) VONEL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) VONEL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VONEL_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS VONEL_THREAD_ANNOTATION(no_thread_safety_analysis)
