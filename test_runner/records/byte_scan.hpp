#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// SSE2 is part of every x86-64 processor; TEST_RUNNER_NO_VECTOR_SCAN builds the word-at-a-time
// path that other targets use, to test it here.
#if defined(__SSE2__) && !defined(TEST_RUNNER_NO_VECTOR_SCAN)
#define TEST_RUNNER_VECTOR_SCAN 1
#include <emmintrin.h>
#endif

// Finding the next byte that an encoder has to look at, many bytes per step, so that the runs
// of bytes between such bytes can be copied in bulk.
namespace test_runner::scan {

// The bytes that need work: every byte below Below, every byte from 0x80 up (the bytes of
// multi-byte UTF-8 sequences, which must be checked) and the Exact bytes.
template <unsigned char Below, unsigned char... Exact> struct ByteSet {
    static_assert(Below < 0x80, "bytes from 0x80 up are always in the set");

    static constexpr bool contains(unsigned char b) {
        return b < Below || b >= 0x80 || ((b == Exact) || ...);
    }
};

// One byte at a time: the reference the faster scans must agree with.
template <class Set> std::size_t find_scalar(const char* data, std::size_t from, std::size_t to) {
    while (from < to && !Set::contains(static_cast<unsigned char>(data[from]))) {
        ++from;
    }
    return from;
}

namespace detail {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t highs = 0x8080808080808080ULL;

// Nonzero when some byte of the word is in the set. A borrow can mark bytes above a byte that
// is in the set, never a word without one, so a nonzero result always has a real hit.
template <unsigned char Below, unsigned char... Exact>
constexpr std::uint64_t hits(std::uint64_t w) {
    std::uint64_t hit = w & highs;
    if constexpr (Below > 0) {
        hit |= (w - ones * Below) & ~w & highs;
    }
    ((hit |= ((w ^ (ones * Exact)) - ones) & ~(w ^ (ones * Exact)) & highs), ...);
    return hit;
}

template <unsigned char Below, unsigned char... Exact>
std::size_t find_words(ByteSet<Below, Exact...>, const char* data, std::size_t from,
                       std::size_t to) {
    while (from + 8 <= to) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + from, 8);
        if (hits<Below, Exact...>(word) != 0) {
            // Byte by byte inside the word keeps the result independent of byte order.
            break;
        }
        from += 8;
    }
    return find_scalar<ByteSet<Below, Exact...>>(data, from, to);
}

#if defined(TEST_RUNNER_VECTOR_SCAN)
template <unsigned char Below, unsigned char... Exact> inline int vector_hits(__m128i v) {
    // Signed, every byte from 0x80 up is negative and so below Below too.
    __m128i hit = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(Below)));
    ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Exact))))), ...);
    return _mm_movemask_epi8(hit);
}

template <unsigned char Below, unsigned char... Exact>
std::size_t find_vectors(ByteSet<Below, Exact...> set, const char* data, std::size_t from,
                         std::size_t to) {
    while (from + 32 <= to) {
        const auto* at = reinterpret_cast<const __m128i*>(data + from);
        const int low = vector_hits<Below, Exact...>(_mm_loadu_si128(at));
        const int high = vector_hits<Below, Exact...>(_mm_loadu_si128(at + 1));
        if ((low | high) != 0) {
            const auto mask =
                static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
            return from + static_cast<std::size_t>(std::countr_zero(mask));
        }
        from += 32;
    }
    if (from + 16 <= to) {
        const int mask = vector_hits<Below, Exact...>(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from)));
        if (mask != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
        from += 16;
    }
    return find_words(set, data, from, to);
}

template <unsigned char Below, unsigned char... Exact>
std::uint64_t block_mask(ByteSet<Below, Exact...>, const char* data) {
    const auto* at = reinterpret_cast<const __m128i*>(data);
    std::uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        mask |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(
                    vector_hits<Below, Exact...>(_mm_loadu_si128(at + k))))
                << (16 * k);
    }
    return mask;
}

template <unsigned char Below, unsigned char... Exact>
std::size_t copy_vectors(ByteSet<Below, Exact...>, const char* src, std::size_t from,
                         std::size_t to, char*& dst) {
    while (from + 16 <= to) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
        if (const int mask = vector_hits<Below, Exact...>(v); mask != 0) {
            const auto n = static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
            dst += n;
            return from + n;
        }
        from += 16;
        dst += 16;
    }
    return from;
}
#endif

template <unsigned char Below, unsigned char... Exact>
std::size_t copy_words(ByteSet<Below, Exact...>, const char* src, std::size_t from, std::size_t to,
                       char*& dst) {
    using Set = ByteSet<Below, Exact...>;
    while (from + 8 <= to) {
        std::uint64_t word = 0;
        std::memcpy(&word, src + from, 8);
        std::memcpy(dst, &word, 8);
        if (hits<Below, Exact...>(word) != 0) {
            const std::size_t stop = find_scalar<Set>(src, from, from + 8);
            dst += stop - from;
            return stop;
        }
        from += 8;
        dst += 8;
    }
    while (from < to && !Set::contains(static_cast<unsigned char>(src[from]))) {
        *dst++ = src[from++];
    }
    return from;
}

} // namespace detail

// A word (eight bytes) at a time; used where no vector instructions are known.
template <class Set> std::size_t find_portable(const char* data, std::size_t from, std::size_t to) {
    return detail::find_words(Set{}, data, from, to);
}

// The first position from `from` up to `to` whose byte is in the set, or `to`.
template <class Set> std::size_t find(const char* data, std::size_t from, std::size_t to) {
#if defined(TEST_RUNNER_VECTOR_SCAN)
    return detail::find_vectors(Set{}, data, from, to);
#else
    return find_portable<Set>(data, from, to);
#endif
}

#if defined(TEST_RUNNER_VECTOR_SCAN)
// Only where the vector scan is built (TEST_RUNNER_VECTOR_SCAN defined).
// One bit per byte of the 64 bytes at data, set for each byte in the set (bit 0 for data[0]).
template <class Set> std::uint64_t block_mask(const char* data) {
    return detail::block_mask(Set{}, data);
}

// Copies length bytes (at most 64) 16 at a time: reads and writes up to 15 bytes past them.
inline void copy_short(char* dst, const char* src, std::size_t length) {
    for (std::size_t n = 0; n < length; n += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n)));
    }
}
#endif

// How many bytes past the copied run copy_until may write.
constexpr std::size_t copy_overrun = 16;

// Copies the bytes from src[from] up to the first byte in the set (or up to `to`) to dst and
// moves dst past them; returns where the copy stopped. It may write up to copy_overrun bytes
// past the run, so dst needs that much room beyond it.
template <class Set>
std::size_t copy_until_portable(const char* src, std::size_t from, std::size_t to, char*& dst) {
    return detail::copy_words(Set{}, src, from, to, dst);
}

template <class Set>
std::size_t copy_until(const char* src, std::size_t from, std::size_t to, char*& dst) {
    // Special bytes often come in a row: no vector work for an empty run.
    if (from < to && Set::contains(static_cast<unsigned char>(src[from]))) {
        return from;
    }
#if defined(TEST_RUNNER_VECTOR_SCAN)
    from = detail::copy_vectors(Set{}, src, from, to, dst);
    if (from + 16 <= to) {
        return from; // stopped at a byte of the set
    }
#endif
    return copy_until_portable<Set>(src, from, to, dst);
}

} // namespace test_runner::scan
