// Wider forms that the SSE2 level installs, in place of its own, on processors that also have
// AVX2 (and an operating system that saves the 256-bit registers). Each gives bit for bit what
// the form it replaces gives: the same operations in the same order, eight lanes at a time, and
// no fused multiply-adds.
//
// Slot routine                         replaces
//  3   UtMatrixMultiply                 Sse2MatrixMultiply
// 18   UtMatrixInverse                  Sse2MatrixInverse
// 57   UtFloat32To16Array               GenericFloat32To16Array
// 58   UtFloat16To32Array               Sse2Float16To32Array
// 63   UtVec3TransformCoordArray        Sse2Vec3TransformCoordArray
#pragma once

#include "ut_math.h"

// CPUID's AVX2 bit, with the AVX and OSXSAVE bits and the operating system's consent (XGETBV)
// to the 256-bit register state. False on processors other than x86.
bool ProcessorHasAvx2();

UtMatrix* Avx2MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* Avx2MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtFloat16* Avx2Float32To16Array(UtFloat16* out, const float* in, unsigned n);
float* Avx2Float16To32Array(float* out, const UtFloat16* in, unsigned n);
UtVector3* Avx2Vec3TransformCoordArray(UtVector3* out, UINT outStride, const UtVector3* v,
                                       UINT vStride, const UtMatrix* m, UINT n);
