// Whether the build runs under AddressSanitizer or ThreadSanitizer, which
// reserve address space of their own (and AddressSanitizer aborts on a
// failed allocation): an address-space limit cannot be tested under them.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
const bool UNDER_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool UNDER_ASAN = true;
#else
const bool UNDER_ASAN = false;
#endif
#else
const bool UNDER_ASAN = false;
#endif

#if defined(__SANITIZE_THREAD__)
const bool UNDER_TSAN = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const bool UNDER_TSAN = true;
#else
const bool UNDER_TSAN = false;
#endif
#else
const bool UNDER_TSAN = false;
#endif
