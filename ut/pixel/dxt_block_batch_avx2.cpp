// Eight DXT blocks at a time, one block per AVX2 lane. Every step is the scalar encoders'
// arithmetic in the same order (dxt_block_encode.cpp, dxt_endpoint_fit.cpp); their branches
// become masks, and a loop runs until its last lane has stopped, lanes that stopped keeping
// their values. Comparisons are chosen to treat NaN as the scalar code's do. With dithering
// each lane carries its block's quantisation errors (dxt_block_diffusion.h) the same way.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "ut/pixel/dxt_block_batch.h"
#include "ut/pixel/dxt_constants.h"

using namespace dxt;

namespace {

using F = __m256;
using I = __m256i;

F Set(float x) { return _mm256_set1_ps(x); }
I SetI(int x) { return _mm256_set1_epi32(x); }
F Add(F a, F b) { return _mm256_add_ps(a, b); }
F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
F Div(F a, F b) { return _mm256_div_ps(a, b); }
F And(F a, F b) { return _mm256_and_ps(a, b); }
F Or(F a, F b) { return _mm256_or_ps(a, b); }
F AndNot(F notThis, F b) { return _mm256_andnot_ps(notThis, b); }
// The ordered comparisons Lt, Le, Gt, Ge and Eq are false when either side is NaN, like C++ <, <=,
// >, >= and ==. Ne, NotGt and NotLt are true then, matching !=, !(a > b) and !(a < b).
F Lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
F Le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
F Gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
F Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
F Eq(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
F Ne(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
F NotGt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NGT_UQ); }
F NotLt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_NLT_UQ); }
// mask ? b : a
F Select(F mask, F b, F a) { return _mm256_blendv_ps(a, b, mask); }
// Integers are blended through the float blend, which reads only the sign bit of each mask lane,
// so any compare result works as the mask.
I SelectI(F mask, I b, I a) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), mask));
}
F MaskOf(I m) { return _mm256_castsi256_ps(m); }
bool Any(F mask) { return _mm256_movemask_ps(mask) != 0; }
F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }

// x + 0.5, then truncation toward zero, with TruncateTowardZero's limits (NaN to the lower).
I RoundHalfV(F x) {
  // Examples: 2.4 gives 2, 2.5 gives 3, and -0.7 gives 0 because -0.2 truncates toward zero.
  F s = Add(x, Set(0.5f));
  s = _mm256_max_ps(s, Set(-2147483520.0f));  // s > lo ? s : lo
  s = _mm256_min_ps(s, Set(2147483520.0f));   // s < hi ? s : hi
  return _mm256_cvttps_epi32(s);
}
I ClampI(I v, I lo, I hi) { return _mm256_min_epi32(_mm256_max_epi32(v, lo), hi); }
// x > 0 is false for NaN, so NaN and every x <= 0 give 0, and every other x gives min(x, 1).
F ClampUnitV(F x) { return Select(Gt(x, Set(0.0f)), _mm256_min_ps(x, Set(1.0f)), Set(0.0f)); }

struct V3 {
  F r, g, b;
};
F Length2(const V3& d) { return Add(Add(Mul(d.r, d.r), Mul(d.g, d.g)), Mul(d.b, d.b)); }

// The 8-entry table `table` read at per-lane index k (0..7).
F Lookup(const float* table, I k) { return _mm256_permutevar8x32_ps(_mm256_loadu_ps(table), k); }
// The permutes read only the low three bits of each index, which is why every table they read
// holds eight entries.
I LookupI(const int32_t* table, I k) {
  return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table)), k);
}

// BlockDiffusion for one channel of eight blocks.
class DiffusionLanes {
 public:
  F Carried(int i) const { return errors_[i]; }

  // Pixels run in raster order, i = 4 * row + column. Pixel i's error goes to its right and to the
  // three pixels below it, and each share is dropped at the block's right, left or bottom edge, so
  // no error leaves the block. For i = 7 (row 1, column 3) only pixels 10 and 11 receive it.
  void Spread(int i, F e) {
    const int column = i & 3;
    const bool lastRow = i >= 12;
    if (column != 3) errors_[i + 1] = Add(errors_[i + 1], Mul(e, Set(kRight)));
    if (column != 0 && !lastRow) errors_[i + 3] = Add(errors_[i + 3], Mul(e, Set(kBelowLeft)));
    if (!lastRow) errors_[i + 4] = Add(errors_[i + 4], Mul(e, Set(kBelow)));
    if (column != 3 && !lastRow) errors_[i + 5] = Add(errors_[i + 5], Mul(e, Set(kBelowRight)));
  }

 private:
  // Zero at construction, and every pass over a block's pixels builds its own carriers, so no pass
  // sees another pass's errors.
  F errors_[16] = {};
};

// entries[index] per lane, index 0..7 (0..3 for four entries): blends on the index's bits,
// whose sign-bit shifts are the masks blendv reads.
F PickOf8(const F* entries, I index) {
  const F bit0 = MaskOf(_mm256_slli_epi32(index, 31));
  const F bit1 = MaskOf(_mm256_slli_epi32(index, 30));
  const F bit2 = MaskOf(_mm256_slli_epi32(index, 29));
  // Example: index 5 (binary 101): bit0 picks the odd entries, bit1 clear gives entries[1] low and
  // entries[5] high, and bit2 set returns entries[5].
  const F low = Select(bit1, Select(bit0, entries[3], entries[2]), Select(bit0, entries[1], entries[0]));
  const F high = Select(bit1, Select(bit0, entries[7], entries[6]), Select(bit0, entries[5], entries[4]));
  return Select(bit2, high, low);
}
F PickOf4(F e0, F e1, F e2, F e3, I index) {
  const F bit0 = MaskOf(_mm256_slli_epi32(index, 31));
  const F bit1 = MaskOf(_mm256_slli_epi32(index, 30));
  return Select(bit1, Select(bit0, e3, e2), Select(bit0, e1, e0));
}

// The 16 pixels of eight blocks, channel by channel: [pixel] holds the eight lanes.
struct Lanes {
  F r[16], g[16], b[16], a[16];
};

// Transposes the input, where block j's pixel i is colors[16j + i], into one vector per pixel and
// channel whose lane j is block j; the aligned stack arrays make each vector a single aligned
// load.
void LoadLanes(const UtColor* colors, Lanes* out) {
  alignas(32) float r[16][8], g[16][8], b[16][8], a[16][8];
  for (int lane = 0; lane < 8; ++lane) {
    for (int i = 0; i < 16; ++i) {
      const UtColor& c = colors[16 * lane + i];
      r[i][lane] = c.r, g[i][lane] = c.g, b[i][lane] = c.b, a[i][lane] = c.a;
    }
  }
  for (int i = 0; i < 16; ++i) {
    out->r[i] = _mm256_load_ps(r[i]), out->g[i] = _mm256_load_ps(g[i]);
    out->b[i] = _mm256_load_ps(b[i]), out->a[i] = _mm256_load_ps(a[i]);
  }
}

// Padded to eight entries because each Lookup loads eight. The padding is zero, and it is either
// never indexed or read only in lanes whose Select keeps the other table's value.
alignas(32) constexpr float kColor4APad[8] = {kColor4A[0], kColor4A[1], kColor4A[2], kColor4A[3]};
alignas(32) constexpr float kColor4BPad[8] = {kColor4B[0], kColor4B[1], kColor4B[2], kColor4B[3]};
alignas(32) constexpr int32_t kColor4IndexPad[8] = {kColor4Index[0], kColor4Index[1],
                                                    kColor4Index[2], kColor4Index[3]};
alignas(32) constexpr float kAlpha6APad[8] = {kAlpha6A[0], kAlpha6A[1], kAlpha6A[2],
                                              kAlpha6A[3], kAlpha6A[4], kAlpha6A[5]};
alignas(32) constexpr float kAlpha6BPad[8] = {kAlpha6B[0], kAlpha6B[1], kAlpha6B[2],
                                              kAlpha6B[3], kAlpha6B[4], kAlpha6B[5]};
alignas(32) constexpr int32_t kAlpha6IndexPad[8] = {kAlpha6Index[0], kAlpha6Index[1],
                                                    kAlpha6Index[2], kAlpha6Index[3],
                                                    kAlpha6Index[4], kAlpha6Index[5]};
alignas(32) constexpr int32_t kAlpha8IndexI[8] = {kAlpha8Index[0], kAlpha8Index[1], kAlpha8Index[2],
                                                  kAlpha8Index[3], kAlpha8Index[4], kAlpha8Index[5],
                                                  kAlpha8Index[6], kAlpha8Index[7]};

// FitColorEndpoints with four steps.
void FitColorLanes(const V3* points, V3* e0, V3* e1) {
  // lo starts at the channel weights and hi at zero. points[i] is the first operand of min and max
  // because those instructions return the second when either is NaN, so a NaN channel leaves the
  // running bound unchanged.
  V3 lo = {Set(kWeightR), Set(kWeightG), Set(kWeightB)};
  V3 hi = {Set(0.0f), Set(0.0f), Set(0.0f)};
  for (int i = 0; i < 16; ++i) {
    lo = {_mm256_min_ps(points[i].r, lo.r), _mm256_min_ps(points[i].g, lo.g),
          _mm256_min_ps(points[i].b, lo.b)};
    hi = {_mm256_max_ps(points[i].r, hi.r), _mm256_max_ps(points[i].g, hi.g),
          _mm256_max_ps(points[i].b, hi.b)};
  }
  const V3 d = {Sub(hi.r, lo.r), Sub(hi.g, lo.g), Sub(hi.b, lo.b)};
  const F d2 = Length2(d);
  // Lanes whose box diagonal is shorter than this keep lo and hi as endpoints. The divisions below
  // still run there, and any infinities or NaNs they make are dropped by the final Select.
  const F degenerate = Lt(d2, Set(kSmallestNormal));
  // Dividing by d2 instead of the length scales all four sums below by the same factor, so which
  // diagonal wins does not change.
  const V3 n = {Div(d.r, d2), Div(d.g, d2), Div(d.b, d2)};
  const F half = Set(0.5f);
  const V3 c = {Mul(Add(lo.r, hi.r), half), Mul(Add(lo.g, hi.g), half), Mul(Add(lo.b, hi.b), half)};
  F sums[4] = {Set(0.0f), Set(0.0f), Set(0.0f), Set(0.0f)};
  for (int i = 0; i < 16; ++i) {
    const F u = Mul(Sub(points[i].r, c.r), n.r);
    const F v = Mul(Sub(points[i].g, c.g), n.g);
    const F w = Mul(Sub(points[i].b, c.b), n.b);
    // These are the projections of the centred point onto the box diagonals with signs (+,+,+),
    // (+,+,-), (+,-,+) and (+,-,-); the diagonal with the largest sum of squares is taken as the
    // axis of the fit.
    const F s0 = Add(Add(u, v), w), s1 = Sub(Add(u, v), w), s2 = Add(Sub(u, v), w), s3 = Sub(Sub(u, v), w);
    sums[0] = Add(sums[0], Mul(s0, s0));
    sums[1] = Add(sums[1], Mul(s1, s1));
    sums[2] = Add(sums[2], Mul(s2, s2));
    sums[3] = Add(sums[3], Mul(s3, s3));
  }
  F bestValue = sums[0];
  I best = SetI(0);
  for (int k = 1; k < 4; ++k) {
    // Strict Gt keeps the earlier diagonal on a tie or a NaN sum.
    const F better = Gt(sums[k], bestValue);
    bestValue = Select(better, sums[k], bestValue);
    best = SelectI(better, SetI(k), best);
  }
  // Diagonals 2 and 3 run against green, and 1 and 3 against blue, so those channels swap lo and
  // hi in the start and end points; red always runs from lo to hi. Example: best = 3 starts at
  // (lo.r, hi.g, hi.b) and ends at (hi.r, lo.g, lo.b).
  const F swapG = MaskOf(_mm256_or_si256(_mm256_cmpeq_epi32(best, SetI(2)), _mm256_cmpeq_epi32(best, SetI(3))));
  const F swapB = MaskOf(_mm256_or_si256(_mm256_cmpeq_epi32(best, SetI(1)), _mm256_cmpeq_epi32(best, SetI(3))));
  V3 a = {lo.r, Select(swapG, hi.g, lo.g), Select(swapB, hi.b, lo.b)};
  V3 b = {hi.r, Select(swapG, lo.g, hi.g), Select(swapB, lo.b, hi.b)};

  const F last = Set(3.0f);
  const F weight = Set(kColorSumWeight);
  // NotLt leaves a lane with a NaN length active.
  F active = NotLt(d2, Set(kColorFitMinLength));
  for (int step = 0; step < kMaxFitSteps && Any(active); ++step) {
    const V3 D = {Sub(b.r, a.r), Sub(b.g, a.g), Sub(b.b, a.b)};
    const F D2 = Length2(D);
    active = And(active, NotLt(D2, Set(kColorFitMinLength)));
    if (!Any(active)) break;
    // s scales the projection so that t is 0 at a and 3 at b: a point at a + D * 2/3 gives t =
    // (2/3) * D2 * 3 / D2 = 2.
    const V3 s = {Div(Mul(D.r, last), D2), Div(Mul(D.g, last), D2), Div(Mul(D.b, last), D2)};
    F A0 = Set(0.0f), A1 = Set(0.0f);
    V3 B0 = {Set(0.0f), Set(0.0f), Set(0.0f)}, B1 = B0;
    for (int i = 0; i < 16; ++i) {
      const V3& p = points[i];
      const F t = Add(Add(Mul(Sub(p.r, a.r), s.r), Mul(Sub(p.g, a.g), s.g)), Mul(Sub(p.b, a.b), s.b));
      I k = RoundHalfV(t);
      // The selects come in this order so that t <= 0 and a NaN t go to 0 and t >= 3 goes to 3,
      // keeping k in 0..3 for the lookups; t = 1.6 gives 2.
      k = SelectI(NotGt(t, Set(0.0f)), SetI(0), k);
      k = SelectI(Ge(t, last), SetI(3), k);
      const F wA = Lookup(kColor4APad, k), wB = Lookup(kColor4BPad, k);
      // r is the reconstruction minus the point. B0 and B1 sum the weighted gradient of the
      // squared error for a and b, and A0 and A1 its curvature. Each endpoint below moves by minus
      // gradient over curvature, with the cross term between the two endpoints left out.
      const V3 r = {Sub(Add(Mul(a.r, wA), Mul(b.r, wB)), p.r), Sub(Add(Mul(a.g, wA), Mul(b.g, wB)), p.g),
                    Sub(Add(Mul(a.b, wA), Mul(b.b, wB)), p.b)};
      A0 = Add(A0, Mul(Mul(wA, wA), weight));
      A1 = Add(A1, Mul(Mul(wB, wB), weight));
      B0 = {Add(B0.r, Mul(Mul(r.r, wA), weight)), Add(B0.g, Mul(Mul(r.g, wA), weight)),
            Add(B0.b, Mul(Mul(r.b, wA), weight))};
      B1 = {Add(B1.r, Mul(Mul(r.r, wB), weight)), Add(B1.g, Mul(Mul(r.g, wB), weight)),
            Add(B1.b, Mul(Mul(r.b, wB), weight))};
    }
    // An endpoint that no pixel gives weight to has a zero sum and stays where it is instead of
    // dividing by zero.
    const F move0 = And(active, Gt(A0, Set(0.0f)));
    const F move1 = And(active, Gt(A1, Set(0.0f)));
    a = {Select(move0, Sub(a.r, Div(B0.r, A0)), a.r), Select(move0, Sub(a.g, Div(B0.g, A0)), a.g),
         Select(move0, Sub(a.b, Div(B0.b, A0)), a.b)};
    b = {Select(move1, Sub(b.r, Div(B1.r, A1)), b.r), Select(move1, Sub(b.g, Div(B1.g, A1)), b.g),
         Select(move1, Sub(b.b, Div(B1.b, A1)), b.b)};
    const F small = Set(kColorFitConverged);
    // A lane stops only when every component of both gradients squares below kColorFitConverged; a
    // NaN gradient compares false and keeps the lane running.
    F converged = And(Lt(Mul(B0.r, B0.r), small), Lt(Mul(B0.g, B0.g), small));
    converged = And(converged, And(Lt(Mul(B0.b, B0.b), small), Lt(Mul(B1.r, B1.r), small)));
    converged = And(converged, And(Lt(Mul(B1.g, B1.g), small), Lt(Mul(B1.b, B1.b), small)));
    active = AndNot(converged, active);
  }
  *e0 = {Select(degenerate, lo.r, a.r), Select(degenerate, lo.g, a.g), Select(degenerate, lo.b, a.b)};
  *e1 = {Select(degenerate, hi.r, b.r), Select(degenerate, hi.g, b.g), Select(degenerate, hi.b, b.b)};
}

// Rounds each clamped channel to 5, 6 and 5 bits, with red in bits 11-15, green in 5-10 and blue
// in 0-4: (1, 0.5, 0) gives 31 << 11 | 32 << 5 = 0xFC00, since 63 * 0.5 + 0.5 = 32.
I PackV(F r, F g, F b) {
  const I ri = RoundHalfV(Mul(Set(31.0f), ClampUnitV(r)));
  const I gi = RoundHalfV(Mul(Set(63.0f), ClampUnitV(g)));
  const I bi = RoundHalfV(Mul(Set(31.0f), ClampUnitV(b)));
  return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(ri, 11), _mm256_slli_epi32(gi, 5)), bi);
}

// Reverses PackV to channels in 0..1 and applies the channel weights, putting the endpoints in the
// same space as the fitted points.
V3 UnpackWeighted(I w) {
  const F r = Mul(ToFloat(_mm256_and_si256(_mm256_srli_epi32(w, 11), SetI(31))), Set(kOneOver31));
  const F g = Mul(ToFloat(_mm256_and_si256(_mm256_srli_epi32(w, 5), SetI(63))), Set(kOneOver63));
  const F b = Mul(ToFloat(_mm256_and_si256(w, SetI(31))), Set(kOneOver31));
  return {Mul(r, Set(kWeightR)), Mul(g, Set(kWeightG)), Mul(b, Set(kWeightB))};
}

// EncodeColorBlock in the four-colour mode: the two words and the index word of each lane.
void EncodeColorLanes(const Lanes& in, bool dither, I* word0, I* word1, I* indexWord) {
  V3 points[16];
  {
    // First pass: each pixel is rounded to the 5:6:5 grid, with its carried error added first when
    // dithering, and the fit runs on these quantised, weighted colours.
    DiffusionLanes er, eg, eb;
    for (int i = 0; i < 16; ++i) {
      F r = in.r[i], g = in.g[i], b = in.b[i];
      if (dither) {
        r = Add(r, er.Carried(i));
        g = Add(g, eg.Carried(i));
        b = Add(b, eb.Carried(i));
      }
      const F rq = Mul(ToFloat(RoundHalfV(Mul(Set(31.0f), r))), Set(kOneOver31));
      const F gq = Mul(ToFloat(RoundHalfV(Mul(Set(63.0f), g))), Set(kOneOver63));
      const F bq = Mul(ToFloat(RoundHalfV(Mul(Set(31.0f), b))), Set(kOneOver31));
      if (dither) {
        er.Spread(i, Sub(r, rq));
        eg.Spread(i, Sub(g, gq));
        eb.Spread(i, Sub(b, bq));
      }
      points[i] = {Mul(rq, Set(kWeightR)), Mul(gq, Set(kWeightG)), Mul(bq, Set(kWeightB))};
    }
  }
  V3 e0, e1;
  FitColorLanes(points, &e0, &e1);
  I c0 = PackV(Mul(e0.r, Set(kInverseWeightR)), Mul(e0.g, Set(kInverseWeightG)), Mul(e0.b, Set(kInverseWeightB)));
  I c1 = PackV(Mul(e1.r, Set(kInverseWeightR)), Mul(e1.g, Set(kInverseWeightG)), Mul(e1.b, Set(kInverseWeightB)));
  // same is taken before the swap; the swap puts the larger word first, which DXT1 reads as the
  // four-colour mode.
  const F same = MaskOf(_mm256_cmpeq_epi32(c0, c1));
  const F swap = MaskOf(_mm256_cmpgt_epi32(c1, c0));
  const I t0 = c0;
  c0 = SelectI(swap, c1, c0);
  c1 = SelectI(swap, t0, c1);
  const V3 E0 = UnpackWeighted(c0), E1 = UnpackWeighted(c1);
  const V3 D = {Sub(E1.r, E0.r), Sub(E1.g, E0.g), Sub(E1.b, E0.b)};
  const F last = Set(3.0f);
  const F length2 = Length2(D);
  // Equal words give length2 = 0, and the infinities or NaNs this puts in s only reach indices
  // that the end replaces with 0.
  const V3 s = {Div(Mul(D.r, last), length2), Div(Mul(D.g, last), length2), Div(Mul(D.b, last), length2)};
  // The palette's two colours between the endpoints, for the errors of dithering.
  const V3 P2 = {Add(E0.r, Mul(D.r, Set(kOneThird))), Add(E0.g, Mul(D.g, Set(kOneThird))),
                 Add(E0.b, Mul(D.b, Set(kOneThird)))};
  const V3 P3 = {Add(E0.r, Mul(D.r, Set(kTwoThirds))), Add(E0.g, Mul(D.g, Set(kTwoThirds))),
                 Add(E0.b, Mul(D.b, Set(kTwoThirds)))};
  DiffusionLanes er, eg, eb;
  I indices = SetI(0);
  for (int i = 0; i < 16; ++i) {
    // Second pass: it starts from the original colours, weighted, with fresh carriers. When
    // dithering, the error passed on is the distance to the palette colour actually picked.
    V3 p = {Mul(in.r[i], Set(kWeightR)), Mul(in.g[i], Set(kWeightG)), Mul(in.b[i], Set(kWeightB))};
    if (dither) p = {Add(p.r, er.Carried(i)), Add(p.g, eg.Carried(i)), Add(p.b, eb.Carried(i))};
    const F t = Add(Add(Mul(Sub(p.r, E0.r), s.r), Mul(Sub(p.g, E0.g), s.g)), Mul(Sub(p.b, E0.b), s.b));
    // Positions strictly inside 0..3 are rounded and mapped through kColor4IndexPad. Then t >= 3
    // takes index 1 and t <= 0 takes index 0, the slots PickOf4 reads as E1 and E0. A NaN t rounds
    // to the lower limit, clamps to 0 and is looked up there.
    I index = LookupI(kColor4IndexPad, ClampI(RoundHalfV(t), SetI(0), SetI(3)));
    index = SelectI(Ge(t, last), SetI(1), index);
    index = SelectI(Le(t, Set(0.0f)), SetI(0), index);
    if (dither) {
      er.Spread(i, Sub(p.r, PickOf4(E0.r, E1.r, P2.r, P3.r, index)));
      eg.Spread(i, Sub(p.g, PickOf4(E0.g, E1.g, P2.g, P3.g, index)));
      eb.Spread(i, Sub(p.b, PickOf4(E0.b, E1.b, P2.b, P3.b, index)));
    }
    // Pixel i's 2-bit index lands in bits 2i and 2i + 1, with pixel 0 lowest.
    indices = _mm256_or_si256(indices, _mm256_sllv_epi32(index, SetI(2 * i)));
  }
  *word0 = SelectI(same, t0, c0);
  *word1 = SelectI(same, t0, c1);
  *indexWord = SelectI(same, SetI(0), indices);
}

// FitAlphaEndpoints, the six-value mode in the lanes of `six`.
void FitAlphaLanes(const F* alphas, F six, F* outLo, F* outHi) {
  // lo8 and hi8 span every alpha. lo6 and hi6 span only the alphas strictly between 0 and 1, since
  // the six-value mode holds 0 and 1 as fixed entries; with no such alpha they stay at 1 and 0.
  F lo8 = alphas[0], hi8 = alphas[0];
  F lo6 = Set(1.0f), hi6 = Set(0.0f);
  for (int i = 0; i < 16; ++i) {
    lo8 = _mm256_min_ps(alphas[i], lo8);
    hi8 = _mm256_max_ps(alphas[i], hi8);
    lo6 = Select(And(Gt(alphas[i], Set(0.0f)), Lt(alphas[i], lo6)), alphas[i], lo6);
    hi6 = Select(And(Lt(alphas[i], Set(1.0f)), Gt(alphas[i], hi6)), alphas[i], hi6);
  }
  F lo = Select(six, lo6, lo8), hi = Select(six, hi6, hi8);
  const F last = Select(six, Set(5.0f), Set(7.0f));
  const I lastIndex = SelectI(six, SetI(5), SetI(7));
  F active = _mm256_castsi256_ps(SetI(-1));
  for (int step = 0; step < kMaxFitSteps; ++step) {
    // A lane stops once hi - lo is below kAlphaFitMinRange; a NaN range compares false and stays
    // active.
    active = AndNot(Lt(Sub(hi, lo), Set(kAlphaFitMinRange)), active);
    if (!Any(active)) break;
    const F s = Div(last, Sub(hi, lo));
    F S1 = Set(0.0f), S2 = Set(0.0f), S3 = Set(0.0f), S4 = Set(0.0f);
    // In the six-value mode, a pixel at or below lo / 2 is nearer 0 than lo, and one at or above
    // (hi + 1) / 2 is nearer 1 than hi. If it also lies past that end of the range, it takes the
    // fixed entry and stays out of the sums.
    const F loHalf = Mul(lo, Set(0.5f)), hiHalf = Mul(Add(hi, Set(1.0f)), Set(0.5f));
    for (int i = 0; i < 16; ++i) {
      const F a = alphas[i];
      const F t = Mul(Sub(a, lo), s);
      const F low = Le(t, Set(0.0f));
      const F high = AndNot(low, Ge(t, last));
      const F leftOut = And(six, Or(And(low, Le(a, loHalf)), And(high, Ge(a, hiHalf))));
      // A NaN t fails both Le and Ge, rounds to the lower limit, and ClampI lifts it to 0.
      I k = ClampI(RoundHalfV(t), SetI(0), lastIndex);
      k = SelectI(low, SetI(0), k);
      k = SelectI(high, lastIndex, k);
      const F wA = Select(six, Lookup(kAlpha6APad, k), Lookup(kAlpha8A, k));
      const F wB = Select(six, Lookup(kAlpha6BPad, k), Lookup(kAlpha8B, k));
      // d is the pixel minus the reconstruction, so the endpoints move by + S1 / S3 and + S2 / S4.
      const F d = Sub(a, Add(Mul(lo, wA), Mul(hi, wB)));
      S1 = Select(leftOut, S1, Add(S1, Mul(d, wA)));
      S3 = Select(leftOut, S3, Add(S3, Mul(wA, wA)));
      S2 = Select(leftOut, S2, Add(S2, Mul(d, wB)));
      S4 = Select(leftOut, S4, Add(S4, Mul(wB, wB)));
    }
    lo = Select(And(active, Gt(S3, Set(0.0f))), Add(lo, Div(S1, S3)), lo);
    hi = Select(And(active, Gt(S4, Set(0.0f))), Add(hi, Div(S2, S4)), hi);
    // A step can carry lo past hi; swapping keeps lo <= hi for the next scale s.
    const F swap = And(active, Gt(lo, hi));
    const F oldLo = lo;
    lo = Select(swap, hi, lo);
    hi = Select(swap, oldLo, hi);
    const F converged = And(Lt(Mul(S1, S1), Set(kAlphaFitConverged)), Lt(Mul(S2, S2), Set(kAlphaFitConverged)));
    active = AndNot(converged, active);
  }
  *outLo = ClampUnitV(lo);
  *outHi = ClampUnitV(hi);
}

// Low 16 bits, least significant byte first, whatever the host byte order.
void Store16(BYTE* p, int32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

unsigned EncodeEightBlocks(DxtAlpha alpha, BYTE* blocks, size_t blockBytes, const UtColor* colors,
                           bool dither) {
  Lanes in;
  LoadLanes(colors, &in);
  unsigned scalarLanes = 0;
  if (alpha == DxtAlpha::kNone) {
    // Dithering quantises alpha to 0 or 1 first, and that decides the three-colour mode.
    F transparent = Set(0.0f);
    DiffusionLanes ea;
    for (int i = 0; i < 16; ++i) {
      if (dither) {
        const F a = Add(in.a[i], ea.Carried(i));
        // A pixel counts as transparent when its dithered alpha rounds to 0 or less. Example: 0.4
        // with 0.2 carried is 0.6, which rounds to 1, stays opaque and passes on -0.4.
        const F q = ToFloat(RoundHalfV(a));
        transparent = Or(transparent, Lt(q, Set(0.5f)));
        ea.Spread(i, Sub(a, q));
      } else {
        // Undithered, a NaN alpha compares false and counts as opaque.
        transparent = Or(transparent, Lt(in.a[i], Set(0.5f)));
      }
    }
    scalarLanes = static_cast<unsigned>(_mm256_movemask_ps(transparent));
    // With all eight lanes flagged, nothing is written and the caller encodes every block.
    if (scalarLanes == 0xFF) return scalarLanes;
  }

  alignas(32) int32_t word0[8], word1[8];
  alignas(32) uint32_t indexWord[8];
  {
    I w0, w1, ix;
    EncodeColorLanes(in, dither, &w0, &w1, &ix);
    _mm256_store_si256(reinterpret_cast<__m256i*>(word0), w0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(word1), w1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(indexWord), ix);
  }
  // In the alpha layouts the colour half follows the eight alpha bytes.
  const size_t colorOffset = alpha == DxtAlpha::kNone ? 0 : 8;
  for (int lane = 0; lane < 8; ++lane) {
    if (scalarLanes & (1u << lane)) continue;
    BYTE* block = blocks + lane * blockBytes + colorOffset;
    Store16(block, word0[lane]);
    Store16(block + 2, word1[lane]);
    std::memcpy(block + 4, &indexWord[lane], 4);
  }
  if (alpha == DxtAlpha::kNone) return scalarLanes;

  if (alpha == DxtAlpha::kExplicit) {
    I low = SetI(0), high = SetI(0);
    DiffusionLanes ea;
    for (int i = 0; i < 16; ++i) {
      const F a = dither ? Add(in.a[i], ea.Carried(i)) : in.a[i];
      // Four bits per pixel, with pixels 0-7 in the first word and 8-15 in the second, pixel i at
      // bit 4i of its word: alpha 0.5 gives 7.5 + 0.5 = 8.
      const I q = ClampI(RoundHalfV(Mul(Set(15.0f), a)), SetI(0), SetI(15));
      if (dither) ea.Spread(i, Sub(a, Mul(ToFloat(q), Set(kOneOver15))));
      if (i < 8) {
        low = _mm256_or_si256(low, _mm256_sllv_epi32(q, SetI(4 * i)));
      } else {
        high = _mm256_or_si256(high, _mm256_sllv_epi32(q, SetI(4 * (i - 8))));
      }
    }
    alignas(32) uint32_t lowWords[8], highWords[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lowWords), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(highWords), high);
    for (int lane = 0; lane < 8; ++lane) {
      std::memcpy(blocks + lane * blockBytes, &lowWords[lane], 4);
      std::memcpy(blocks + lane * blockBytes + 4, &highWords[lane], 4);
    }
    return 0;
  }

  // Interpolated alpha.
  F quantized[16];
  F smallest = in.a[0], largest = in.a[0];
  {
    DiffusionLanes ea;
    for (int i = 0; i < 16; ++i) {
      const F a = dither ? Add(in.a[i], ea.Carried(i)) : in.a[i];
      // Alphas are rounded to the 8-bit grid, and the mode choice and the fit work on these
      // values: 0.5 * 255 = 127.5 rounds to 128.
      quantized[i] = Mul(ToFloat(RoundHalfV(Mul(Set(255.0f), a))), Set(kOneOver255));
      if (dither) ea.Spread(i, Sub(a, quantized[i]));
      smallest = _mm256_min_ps(quantized[i], smallest);
      largest = _mm256_max_ps(quantized[i], largest);
    }
  }
  // A block whose smallest alpha is 1 is stored as 255, 255 with zero indices.
  const F allOpaque = Eq(smallest, Set(1.0f));
  // The six-value mode is used when the block reaches exactly 0 or exactly 1, the values that mode
  // holds as fixed entries.
  const F six = Or(Eq(smallest, Set(0.0f)), Eq(largest, Set(1.0f)));
  F lo, hi;
  FitAlphaLanes(quantized, six, &lo, &hi);
  const I low = RoundHalfV(Mul(Set(255.0f), lo));
  const I high = RoundHalfV(Mul(Set(255.0f), hi));
  // Equal rounded endpoints in the eight-value mode leave no range, so their indices are zeroed.
  const F equal8 = AndNot(six, MaskOf(_mm256_cmpeq_epi32(low, high)));
  // The byte order carries the mode: six-value lanes store the lower endpoint first and
  // eight-value lanes the higher, as DXT5 decoders read a larger first byte as the eight-value
  // mode.
  const I byte0 = SelectI(six, low, high), byte1 = SelectI(six, high, low);
  const F a0 = Mul(ToFloat(byte0), Set(kOneOver255)), a1 = Mul(ToFloat(byte1), Set(kOneOver255));
  const F last = Select(six, Set(5.0f), Set(7.0f));
  const I lastIndex = SelectI(six, SetI(5), SetI(7));
  // s stays 0 for equal stored endpoints, which makes t 0 and leaves the index to the
  // equal-endpoint cases.
  const F s = Select(Ne(a0, a1), Div(last, Sub(a1, a0)), Set(0.0f));
  const F equalSix = And(six, Eq(a0, a1));
  const F a0Half = Mul(a0, Set(0.5f)), a1Half = Mul(Add(a1, Set(1.0f)), Set(0.5f));
  // AlphaPalette in either mode, for the errors of dithering; the six-value mode ends with 0, 1.
  F palette[8] = {a0, a1};
  // Entry i + 1 for i = 1..6 is ((7 - i) a0 + i a1) / 7 in the eight-value mode. In the six-value
  // mode it is ((5 - i) a0 + i a1) / 5 for i up to 4: a0 = 0.2, a1 = 0.7, i = 2 gives (0.6 + 1.4)
  // * 0.2 = 0.4.
  for (int i = 1; i <= 6; ++i) {
    const F eight = Mul(Add(Mul(Set(static_cast<float>(7 - i)), a0), Mul(Set(static_cast<float>(i)), a1)),
                        Set(kOneOver7));
    const F sixValue =
        i <= 4 ? Mul(Add(Mul(Set(static_cast<float>(5 - i)), a0), Mul(Set(static_cast<float>(i)), a1)), Set(0.2f))
               : Set(i == 5 ? 0.0f : 1.0f);
    palette[i + 1] = Select(six, sixValue, eight);
  }
  DiffusionLanes ea;
  I lowIndices = SetI(0), highIndices = SetI(0);
  for (int i = 0; i < 16; ++i) {
    const F a = dither ? Add(in.a[i], ea.Carried(i)) : in.a[i];
    const F t = Mul(Sub(a, a0), s);
    // clear and opaque tell whether the six-value mode's fixed 0 or 1 is nearer to the pixel than
    // a0 or a1.
    const F clear = Le(a, a0Half), opaque = Ge(a, a1Half);
    const I k = ClampI(RoundHalfV(t), SetI(0), lastIndex);
    I index = SelectI(six, LookupI(kAlpha6IndexPad, k), LookupI(kAlpha8IndexI, k));
    const F atHigh = Ge(t, last), atLow = Le(t, Set(0.0f));
    // Past a1, the eight-value mode takes a1 (index 1), and the six-value mode takes 1 (index 7)
    // when it is nearer, else a1. Past a0 the same holds with a0 (index 0) and 0 (index 6).
    index = SelectI(atHigh, SelectI(And(six, opaque), SetI(7), SetI(1)), index);
    index = SelectI(atLow, SelectI(And(six, clear), SetI(6), SetI(0)), index);
    // Equal endpoints in the six-value mode: 0, the endpoint or 1, whichever is nearest.
    index = SelectI(equalSix, SelectI(clear, SetI(6), SelectI(opaque, SetI(7), SetI(0))), index);
    if (dither) ea.Spread(i, Sub(a, PickOf8(palette, index)));
    if (i < 8) {
      // Three bits per pixel, pixel i at bit 3i: pixels 0-7 fill 24 bits of lowIndices and pixels
      // 8-15 fill 24 bits of highIndices.
      lowIndices = _mm256_or_si256(lowIndices, _mm256_sllv_epi32(index, SetI(3 * i)));
    } else {
      highIndices = _mm256_or_si256(highIndices, _mm256_sllv_epi32(index, SetI(3 * (i - 8))));
    }
  }
  const F noIndices = Or(allOpaque, equal8);
  lowIndices = SelectI(noIndices, SetI(0), lowIndices);
  highIndices = SelectI(noIndices, SetI(0), highIndices);
  alignas(32) int32_t b0[8], b1[8], li[8], hiw[8], opaque[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(b0), byte0);
  _mm256_store_si256(reinterpret_cast<__m256i*>(b1), byte1);
  _mm256_store_si256(reinterpret_cast<__m256i*>(li), lowIndices);
  _mm256_store_si256(reinterpret_cast<__m256i*>(hiw), highIndices);
  _mm256_store_si256(reinterpret_cast<__m256i*>(opaque), _mm256_castps_si256(allOpaque));
  for (int lane = 0; lane < 8; ++lane) {
    BYTE* block = blocks + lane * blockBytes;
    // Bytes 0-1 hold the endpoints, bytes 2-4 the indices of pixels 0-7 and bytes 5-7 those of
    // pixels 8-15, each word least significant byte first.
    block[0] = opaque[lane] ? 255 : static_cast<BYTE>(b0[lane]);
    block[1] = opaque[lane] ? 255 : static_cast<BYTE>(b1[lane]);
    for (int i = 0; i < 3; ++i) {
      block[2 + i] = static_cast<BYTE>(static_cast<uint32_t>(li[lane]) >> (8 * i));
      block[5 + i] = static_cast<BYTE>(static_cast<uint32_t>(hiw[lane]) >> (8 * i));
    }
  }
  return 0;
}

}  // namespace

// The caller is SSE code: leave the upper halves of the vector registers cleared whatever the
// build (see upper_state_cleared.h).
unsigned EncodeDxtBlocksAvx2(DxtAlpha alpha, BYTE* blocks, size_t blockBytes, const UtColor* colors,
                             bool dither) {
  // The result is the mask of lanes left to the caller, which is zero unless alpha is kNone.
  const unsigned scalarLanes = EncodeEightBlocks(alpha, blocks, blockBytes, colors, dither);
  _mm256_zeroupper();
  return scalarLanes;
}
