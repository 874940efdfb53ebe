// Forms that the SSE2 level installs, in place of the AVX2 ones, on processors that also have
// AVX-512 (F and BW, and an operating system that saves the mask and 512-bit registers). Each
// gives bit for bit what the form it replaces gives, and uses no fused multiply-adds.
//
// Slot routine                         replaces
// 18   UtMatrixInverse                  Avx2MatrixInverse (itself the SSE2 inverse's arithmetic)
// 57   UtFloat32To16Array               Avx2Float32To16Array (the generic encoder's)
#pragma once

#include "ut_math.h"

// ProcessorHasAvx2, plus CPUID's AVX512F and AVX512BW bits and the operating system's consent
// (XGETBV) to the mask and 512-bit register state. False on processors other than x86.
bool ProcessorHasAvx512();

UtMatrix* Avx512MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtFloat16* Avx512Float32To16Array(UtFloat16* out, const float* in, unsigned n);
