#pragma once
// VELORA_AVX2_CLONES before a function builds it twice, for AVX2 and for any processor, and
// picks one at load time. ThreadSanitizer builds make one plain version: the load-time
// resolver of the clones would run, instrumented, before the sanitizer's runtime starts.
#if defined(__SANITIZE_THREAD__)
#define VELORA_AVX2_CLONES
#else
#define VELORA_AVX2_CLONES [[gnu::target_clones("avx2", "default")]]
#endif
