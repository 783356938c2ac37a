/*
 * Row operations on 32-bit pixels that keep alpha in the top byte and three color channels below
 * it. They blend source over destination with a constant alpha, scale every channel by a constant
 * while optionally forcing opacity and recording which results are at least half opaque, and find
 * the first pixel on either side of half opacity in a row or in a bit set. On x86 each operation
 * has SSE2, AVX2 and AVX-512 forms besides the plain one. The SSE2 and AVX2 forms take four or
 * eight pixels a step and hand the remainder to the next narrower form, while AVX-512 masks its
 * last pixels. A Forms table binds one level's three functions, Best caches the table for
 * BestLevel on first use, and the *At functions run a chosen level instead.
 */
#include "platform/gfx/pixel_rows.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GFX_X86 1
#endif

// Frame-sized passes are bound by how many loads and stores they issue, so the widest
// form the processor has is picked once, at first use. The vector forms use target
// attributes: the rest of the program stays built for the baseline processor.

namespace gfx::pixels {
namespace {

// Computes x * y / 255 rounded to nearest by adding 128 and folding the high byte back in before
// the shift. For 255 * 255, t = 65153 and (65153 + 254) >> 8 = 255, and any x times 255 gives x
// back, which the copy shortcut in ScaleRow depends on.
inline std::uint32_t MultiplyByte(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// A source channel can exceed the pixel's own alpha, so a sum can pass 255. Capping it gives the
// same byte the vector forms get from their saturating pack.
inline std::uint32_t Capped(std::uint32_t value) {
    return value > 255 ? 255 : value;
}

// Source `s` over destination `d`, the source scaled by the constant alpha first. The
// destination keeps 255 minus the source's scaled alpha (`perPixel`) or minus the
// constant alone, as AlphaBlend without AC_SRC_ALPHA does.
inline std::uint32_t Blended(std::uint32_t s, std::uint32_t d, std::uint32_t constant,
                             bool perPixel) {
    std::uint32_t sa = Channel(s, 24), sr = Channel(s, 16), sg = Channel(s, 8), sb = Channel(s, 0);
    // At full constant alpha the four multiplies would return their inputs unchanged, so they are
    // skipped.
    if (constant != 255) {
        sa = MultiplyByte(sa, constant);
        sr = MultiplyByte(sr, constant);
        sg = MultiplyByte(sg, constant);
        sb = MultiplyByte(sb, constant);
    }
    // Source alpha 128 at constant 255 gives keep 127, so a destination channel of 200 becomes
    // MultiplyByte(200, 127) = 100 before the source channel is added.
    const std::uint32_t keep = 255 - (perPixel ? sa : constant);
    return (Capped(sa + MultiplyByte(Channel(d, 24), keep)) << 24) |
           (Capped(sr + MultiplyByte(Channel(d, 16), keep)) << 16) |
           (Capped(sg + MultiplyByte(Channel(d, 8), keep)) << 8) |
           Capped(sb + MultiplyByte(Channel(d, 0), keep));
}

// ---- Plain forms: the definition the others match ----

void BlendRowPlain(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant) {
    // This is the per-pixel-alpha case of Blended, the one every vector blend computes.
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = in[i];
        // A transparent pixel leaves the destination; an opaque one at full constant
        // alpha replaces it. The formula gives the same; these only save the work.
        if (s == 0) continue;
        if (constant == 255 && (s >> 24) == 255) {
            out[i] = s;
            continue;
        }
        out[i] = Blended(s, out[i], constant, true);
    }
}

// Marks, in `bits` (bit i of word i / 16 for pixel i), which of `count` pixels from
// pixel `first` on are at least half opaque: `mask` has one bit per pixel. `first` is a
// multiple of `count` here, so a mask never spans two words.
inline void NoteHalfOpaque(std::uint16_t* bits, int first, unsigned mask) {
    // Bits are only ever set here, so the caller must clear the words before a row is scaled; a
    // null `bits` records nothing.
    if (bits) bits[first >> 4] |= static_cast<std::uint16_t>(mask << (first & 15));
}

void ScaleRowPlain(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant,
                   bool opaque, std::uint16_t* halfOpaque, int first) {
    // With `opaque`, every input pixel's alpha is taken as 255 before scaling, so each result's
    // alpha equals `constant`.
    const std::uint32_t force = opaque ? 0xFF000000u : 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = in[i] | force;
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            result |= MultiplyByte((pixel >> shift) & 0xFF, constant) << shift;
        }
        out[i] = result;
        // result >> 31 is the top bit of the alpha byte, which is set exactly when alpha is at
        // least 128.
        NoteHalfOpaque(halfOpaque, first + i, result >> 31);
    }
}

// Returns the first x in [from, end) whose half-opacity equals `opaque`, meaning alpha >= 128 when
// `opaque` and below 128 otherwise; returns `end` when there is none.
int FindAlphaEdgePlain(const std::uint32_t* line, int from, int end, bool opaque) {
    for (int x = from; x < end; ++x) {
        if (((line[x] >> 24) >= 128) == opaque) return x;
    }
    return end;
}

#if defined(GFX_X86)

// ---- SSE2: four pixels, each channel widened to 16 bits ----

inline __m128i MultiplySse2(__m128i x, __m128i y) {
    // Applies MultiplyByte's rounding in each 16-bit lane. The largest intermediate, 65407, still
    // fits 16 unsigned bits, and the shifts are logical, so no lane wraps or turns negative.
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels of source and destination, widened: s * k + d * (255 - alpha(s * k)).
inline __m128i BlendWideSse2(__m128i s, __m128i d, __m128i k, bool scale) {
    if (scale) s = MultiplySse2(s, k);
    // The 0xFF pattern copies word 3 of each group of four, the widened alpha byte, into all four
    // words of its pixel.
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    // Sums stay below 512 in 16 bits, and the pack that follows saturates them to 255.
    return _mm_add_epi16(s, MultiplySse2(d, keep));
}

void BlendRowSse2(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant) {
    const bool scale = constant != 255;
    const __m128i k = _mm_set1_epi16(static_cast<short>(constant));
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Four zero pixels leave the destination untouched. A group mixing zero and other pixels
        // goes through the blend, which returns a zero pixel's destination unchanged because d
        // times 255 over 255 is d.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        // Only without constant scaling may four opaque pixels be stored directly; the shift
        // isolates each alpha byte for the compare with 255.
        if (!scale && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), full)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i low =
            BlendWideSse2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), k, scale);
        const __m128i high =
            BlendWideSse2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), k, scale);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
    // The last zero to three pixels go through the plain form.
    BlendRowPlain(in + i, out + i, count - i, constant);
}

void ScaleRowSse2(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant,
                  bool opaque, std::uint16_t* halfOpaque, int first) {
    const __m128i k = _mm_set1_epi16(static_cast<short>(constant));
    const __m128i zero = _mm_setzero_si128();
    const __m128i force = _mm_set1_epi32(opaque ? static_cast<int>(0xFF000000u) : 0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), force);
        const __m128i low = MultiplySse2(_mm_unpacklo_epi8(pixels, zero), k);
        const __m128i high = MultiplySse2(_mm_unpackhi_epi8(pixels, zero), k);
        // Byte order survives the pack because each half was widened from the low or high eight
        // bytes of the same register.
        const __m128i result = _mm_packus_epi16(low, high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
        // Alpha >= 128 is the pixel's top bit, which movemask gathers.
        NoteHalfOpaque(halfOpaque, first + i,
                       static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(result))));
    }
    // The tail is passed `first + i` so its bits land at their own pixel positions.
    ScaleRowPlain(in + i, out + i, count - i, constant, opaque, halfOpaque, first + i);
}

int FindAlphaEdgeSse2(const std::uint32_t* line, int from, int end, bool opaque) {
    // Alpha >= 128 is the pixel's top bit, which movemask gathers.
    const int flip = opaque ? 0 : 0xF;
    int x = from;
    for (; x + 4 <= end; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        // XOR with 0xF turns a search for pixels under half opacity into a search for set bits, so
        // ctz of the four-bit mask names the first matching lane.
        const int wanted = _mm_movemask_ps(_mm_castsi128_ps(pixels)) ^ flip;
        if (wanted != 0) return x + __builtin_ctz(static_cast<unsigned>(wanted));
    }
    return FindAlphaEdgePlain(line, x, end, opaque);
}

// ---- AVX2: eight pixels ----

#define GFX_AVX2 __attribute__((target("avx2")))

GFX_AVX2 inline __m256i MultiplyAvx2(__m256i x, __m256i y) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

GFX_AVX2 inline __m256i BlendWideAvx2(__m256i s, __m256i d, __m256i k, bool scale) {
    if (scale) s = MultiplyAvx2(s, k);
    const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i keep = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return _mm256_add_epi16(s, MultiplyAvx2(d, keep));
}

GFX_AVX2 void BlendRowAvx2(const std::uint32_t* in, std::uint32_t* out, int count,
                           std::uint32_t constant) {
    const bool scale = constant != 255;
    const __m256i k = _mm256_set1_epi16(static_cast<short>(constant));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // testz is true only when all eight pixels are zero.
        if (_mm256_testz_si256(s, s)) continue;
        if (!scale &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), full)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        // Unpacking and packing both work within 128-bit halves, so pixels keep their order.
        const __m256i low =
            BlendWideAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), k, scale);
        const __m256i high =
            BlendWideAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), k, scale);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(low, high));
    }
    // Up to seven pixels remain; SSE2 takes a group of four and passes the rest on to the plain
    // form.
    BlendRowSse2(in + i, out + i, count - i, constant);
}

GFX_AVX2 void ScaleRowAvx2(const std::uint32_t* in, std::uint32_t* out, int count,
                           std::uint32_t constant, bool opaque, std::uint16_t* halfOpaque,
                           int first) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(constant));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i force = _mm256_set1_epi32(opaque ? static_cast<int>(0xFF000000u) : 0);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), force);
        const __m256i low = MultiplyAvx2(_mm256_unpacklo_epi8(pixels, zero), k);
        const __m256i high = MultiplyAvx2(_mm256_unpackhi_epi8(pixels, zero), k);
        const __m256i result = _mm256_packus_epi16(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
        NoteHalfOpaque(halfOpaque, first + i,
                       static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(result))));
    }
    ScaleRowSse2(in + i, out + i, count - i, constant, opaque, halfOpaque, first + i);
}

GFX_AVX2 int FindAlphaEdgeAvx2(const std::uint32_t* line, int from, int end, bool opaque) {
    // 0xFF flips all eight lane bits for the search for pixels under half opacity.
    const int flip = opaque ? 0 : 0xFF;
    int x = from;
    for (; x + 8 <= end; x += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x));
        const int wanted = _mm256_movemask_ps(_mm256_castsi256_ps(pixels)) ^ flip;
        if (wanted != 0) return x + __builtin_ctz(static_cast<unsigned>(wanted));
    }
    return FindAlphaEdgeSse2(line, x, end, opaque);
}

// ---- AVX-512: sixteen pixels, the last few through a mask ----

#define GFX_AVX512 __attribute__((target("avx512f,avx512bw")))

GFX_AVX512 inline __mmask16 FirstPixels(int count) {
    // With 5 pixels left the mask is 0x1F, so loads and stores touch only those lanes; 16 or more
    // gives every lane. The shift stays below 16 because count < 16 in that branch.
    return count >= 16 ? static_cast<__mmask16>(0xFFFF) : static_cast<__mmask16>((1u << count) - 1);
}

GFX_AVX512 inline __m512i MultiplyAvx512(__m512i x, __m512i y) {
    const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(x, y), _mm512_set1_epi16(128));
    return _mm512_srli_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), 8);
}

GFX_AVX512 inline __m512i BlendWideAvx512(__m512i s, __m512i d, __m512i k, bool scale) {
    if (scale) s = MultiplyAvx512(s, k);
    const __m512i alpha = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m512i keep = _mm512_sub_epi16(_mm512_set1_epi16(255), alpha);
    return _mm512_add_epi16(s, MultiplyAvx512(d, keep));
}

GFX_AVX512 void BlendRowAvx512(const std::uint32_t* in, std::uint32_t* out, int count,
                               std::uint32_t constant) {
    const bool scale = constant != 255;
    const __m512i k = _mm512_set1_epi16(static_cast<short>(constant));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i opaqueFloor = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int i = 0; i < count; i += 16) {
        // Lanes past the row's end load as zero, so they never count as drawn.
        const __mmask16 valid = FirstPixels(count - i);
        const __m512i s = _mm512_maskz_loadu_epi32(valid, in + i);
        // Only pixels with something to add are written.
        const __mmask16 drawn = _mm512_test_epi32_mask(s, s);
        if (drawn == 0) continue;
        // A lane compares at or above 0xFF000000 only when its alpha is 255. Masking with `valid`
        // keeps the zeroed tail lanes from failing this test.
        if (!scale && (_mm512_cmpge_epu32_mask(s, opaqueFloor) & valid) == valid) {
            _mm512_mask_storeu_epi32(out + i, valid, s);
            continue;
        }
        // Destination lanes under zero source pixels are neither loaded nor written back, so they
        // keep their values.
        const __m512i d = _mm512_maskz_loadu_epi32(drawn, out + i);
        const __m512i low =
            BlendWideAvx512(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero), k, scale);
        const __m512i high =
            BlendWideAvx512(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero), k, scale);
        _mm512_mask_storeu_epi32(out + i, drawn, _mm512_packus_epi16(low, high));
    }
}

GFX_AVX512 void ScaleRowAvx512(const std::uint32_t* in, std::uint32_t* out, int count,
                               std::uint32_t constant, bool opaque, std::uint16_t* halfOpaque,
                               int first) {
    const __m512i k = _mm512_set1_epi16(static_cast<short>(constant));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i force = _mm512_set1_epi32(opaque ? static_cast<int>(0xFF000000u) : 0);
    for (int i = 0; i < count; i += 16) {
        const __mmask16 valid = FirstPixels(count - i);
        // With `opaque`, the OR also gives the zeroed tail lanes alpha 255. The store and the
        // half-opaque compare are masked by `valid`, so those lanes leave no trace.
        const __m512i pixels = _mm512_or_si512(_mm512_maskz_loadu_epi32(valid, in + i), force);
        const __m512i low = MultiplyAvx512(_mm512_unpacklo_epi8(pixels, zero), k);
        const __m512i high = MultiplyAvx512(_mm512_unpackhi_epi8(pixels, zero), k);
        const __m512i result = _mm512_packus_epi16(low, high);
        _mm512_mask_storeu_epi32(out + i, valid, result);
        // The top bit set reads as a negative number.
        NoteHalfOpaque(halfOpaque, first + i, _mm512_mask_cmplt_epi32_mask(valid, result, zero));
    }
}

GFX_AVX512 int FindAlphaEdgeAvx512(const std::uint32_t* line, int from, int end, bool opaque) {
    const __m512i zero = _mm512_setzero_si512();
    for (int x = from; x < end; x += 16) {
        const __mmask16 valid = FirstPixels(end - x);
        const __m512i pixels = _mm512_maskz_loadu_epi32(valid, line + x);
        // The top bit set reads as a negative number.
        const __mmask16 halfOpaque = _mm512_cmplt_epi32_mask(pixels, zero);
        // Lanes past `end` load as zero and read as under half opaque, so `valid` keeps them from
        // matching when `opaque` is false.
        const unsigned wanted = (opaque ? halfOpaque : static_cast<__mmask16>(~halfOpaque)) & valid;
        if (wanted != 0) return x + __builtin_ctz(wanted);
    }
    return end;
}

#endif  // GFX_X86

// One level's three row functions, whose signatures match the plain forms.
struct Forms {
    void (*blend)(const std::uint32_t*, std::uint32_t*, int, std::uint32_t);
    void (*scale)(const std::uint32_t*, std::uint32_t*, int, std::uint32_t, bool, std::uint16_t*,
                  int);
    int (*edge)(const std::uint32_t*, int, int, bool);
};

// Outside x86 only Plain is supported, and every other level reports false.
bool Supported(Level level) {
    switch (level) {
        case Level::Plain:
            return true;
#if defined(GFX_X86)
        case Level::Sse2:
            return __builtin_cpu_supports("sse2");
        case Level::Avx2:
            return __builtin_cpu_supports("avx2");
        case Level::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
        default:
            return false;
    }
}

// Each table is a function-local static built once. A level the processor lacks gives null, which
// the *At functions report as false, and Plain falls to the default case.
const Forms* FormsAt(Level level) {
    static const Forms plain{BlendRowPlain, ScaleRowPlain, FindAlphaEdgePlain};
#if defined(GFX_X86)
    static const Forms sse2{BlendRowSse2, ScaleRowSse2, FindAlphaEdgeSse2};
    static const Forms avx2{BlendRowAvx2, ScaleRowAvx2, FindAlphaEdgeAvx2};
    static const Forms avx512{BlendRowAvx512, ScaleRowAvx512, FindAlphaEdgeAvx512};
#endif
    if (!Supported(level)) return nullptr;
    switch (level) {
#if defined(GFX_X86)
        case Level::Sse2:
            return &sse2;
        case Level::Avx2:
            return &avx2;
        case Level::Avx512:
            return &avx512;
#endif
        default:
            return &plain;
    }
}

const Forms& Best() {
    // Set once on the first call and thread-safe, as any function-local static is, so later calls
    // never query the processor again.
    static const Forms* const best = FormsAt(BestLevel());
    return *best;
}

}  // namespace

Level BestLevel() {
    // Widest first, so the first supported level wins; a processor with AVX-512F but without
    // AVX-512BW gets AVX2.
    for (Level level : {Level::Avx512, Level::Avx2, Level::Sse2}) {
        if (Supported(level)) return level;
    }
    return Level::Plain;
}

void BlendRow(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant) {
    // A count of zero or less returns without touching either row.
    if (count > 0) Best().blend(in, out, count, constant);
}

void ScaleRow(const std::uint32_t* in, std::uint32_t* out, int count, std::uint32_t constant,
              bool opaque, std::uint16_t* halfOpaque) {
    if (count <= 0) return;
    // With constant 255 and nothing forced or recorded, every channel multiplies back to itself,
    // so a copy gives the same row. memcpy then requires that `in` and `out` do not overlap.
    if (constant == 255 && !opaque && !halfOpaque) {
        std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        return;
    }
    // First pixel 0 means bit i of `halfOpaque` is pixel i of this row.
    Best().scale(in, out, count, constant, opaque, halfOpaque, 0);
}

void BlendRowSampled(const std::uint32_t* in, std::uint32_t* out, int left, int right, int x,
                     int width, int sourceX, int sourceWidth, std::uint32_t constant,
                     bool perPixel) {
    // Equal widths map columns one to one; otherwise the source column is the rounded-down
    // proportional one. With width 200, sourceWidth 100 and column - x = 7, it is sourceX + 700 /
    // 200 = sourceX + 3, and the 64-bit product keeps wide rows from overflowing.
    const bool stretched = width != sourceWidth;
    for (int column = left; column < right; ++column) {
        const int sourceColumn =
            sourceX + (stretched ? static_cast<int>(static_cast<long long>(column - x) *
                                                    sourceWidth / width)
                                 : column - x);
        // This function has no vector form, so every pixel goes through Blended, with `perPixel`
        // choosing which alpha frees the destination.
        out[column] = Blended(in[sourceColumn], out[column], constant, perPixel);
    }
}

int FindBitEdge(const std::uint16_t* bits, int from, int end, bool set) {
    // Whole 64-pixel groups are read, so the bit array must hold every group that [from, end)
    // touches.
    for (int x = from; x < end;) {
        // Sixty-four pixels at a time, from x on, read so that a wanted bit is a set one.
        std::uint64_t word = 0;
        // Four 16-bit words make one 64-bit word; on a little-endian processor, bit n of it is
        // pixel (x & ~63) + n.
        std::memcpy(&word, bits + (x >> 6) * 4, sizeof word);
        if (!set) word = ~word;
        // Shifting by x & 63 drops the bits for the group's pixels before x.
        const std::uint64_t rest = word >> (x & 63);
        if (rest != 0) {
            const int edge = x + __builtin_ctzll(rest);
            // A match past `end` can come from bits beyond the range, or from inverted zero bits
            // when searching for clear ones, so the result is clamped to `end`.
            return edge < end ? edge : end;
        }
        // Advances to the start of the next group, so x = 70 goes to 128.
        x = (x | 63) + 1;
    }
    return end;
}

int FindAlphaEdge(const std::uint32_t* line, int from, int end, bool opaque) {
    if (from >= end) return end;
    return Best().edge(line, from, end, opaque);
}

bool BlendRowAt(Level level, const std::uint32_t* in, std::uint32_t* out, int count,
                std::uint32_t constant) {
    // Runs the chosen level's form in place of Best's, and returns false with nothing written when
    // the processor lacks that level.
    const Forms* forms = FormsAt(level);
    if (!forms) return false;
    if (count > 0) forms->blend(in, out, count, constant);
    return true;
}

bool ScaleRowAt(Level level, const std::uint32_t* in, std::uint32_t* out, int count,
                std::uint32_t constant, bool opaque, std::uint16_t* halfOpaque) {
    const Forms* forms = FormsAt(level);
    if (!forms) return false;
    if (count > 0) forms->scale(in, out, count, constant, opaque, halfOpaque, 0);
    return true;
}

bool FindAlphaEdgeAt(Level level, const std::uint32_t* line, int from, int end, bool opaque,
                     int* edge) {
    const Forms* forms = FormsAt(level);
    // A null `edge` also fails, and an empty range stores `end` without calling any form.
    if (!forms || !edge) return false;
    *edge = from >= end ? end : forms->edge(line, from, end, opaque);
    return true;
}

}  // namespace gfx::pixels
