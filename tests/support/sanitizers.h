// Whether the build runs under AddressSanitizer, which reserves address
// space of its own and aborts on a failed allocation: an address-space limit
// cannot be tested under it.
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
