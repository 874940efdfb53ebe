// The fill routine of each processor family: each overwrites only the slots its family has a
// variant for, on top of the generic table (with the x87 fast entries). The slot numbers are
// those of fast_math_slots.h.
#include "fast_math_table.h"
#include "psgp_kernels_sse.h"
#include "variants_3dnow.h"
#include "variants_amd_sse.h"
#include "variants_avx2.h"
#include "variants_avx512.h"
#include "variants_k7.h"
#include "variants_sse.h"
#include "variants_sse2.h"
#include "variants_x87.h"

// Sets nine slots and nothing else. SelectFastMathLevel calls it before reading the switches, so
// these x87 forms are what the generic level ends with, and every later fill writes over them; a
// slot that no later fill names keeps its x87 form.
void FillX87FastEntries(FastMathTable* t) {
  t->UtVec2Transform = X87Vec2Transform;
  t->UtVec3Transform = X87Vec3Transform;
  t->UtVec4Transform = X87Vec4Transform;
  t->UtMatrixMultiply = X87MatrixMultiply;
  t->UtMatrixMultiplyTranspose = X87MatrixMultiplyTranspose;
  t->UtVec2TransformNormal = X87Vec2TransformNormal;
  t->UtVec3TransformNormal = X87Vec3TransformNormal;
  t->UtVec3Normalize = X87Vec3Normalize;
  t->UtPlaneTransform = X87PlaneTransform;  // the arithmetic of the 4D vector transform
}

#if defined(__SSE2__)

// Writes 45 slots, including all nine x87 ones, so no x87 form survives at the SSE level. Slots it
// does not name, such as UtFloat32To16Array, UtVec3Project or UtQuaternionSlerp, keep what the
// table held before; the last two entries put the SSE Psgp kernels into the same table.
void FillSseEntries(FastMathTable* t) {
  t->UtVec2Transform = SseVec2Transform;
  t->UtVec3Transform = SseVec3Transform;
  t->UtVec4Transform = SseVec4Transform;
  t->UtMatrixMultiply = SseMatrixMultiply;
  t->UtMatrixMultiplyTranspose = SseMatrixMultiplyTranspose;
  t->UtVec2TransformNormal = SseVec2TransformNormal;
  t->UtVec3TransformNormal = SseVec3TransformNormal;
  t->UtVec3Normalize = SseVec3Normalize;
  t->UtVec4Normalize = SseVec4Normalize;
  t->UtVec2TransformCoord = SseVec2TransformCoord;
  t->UtVec3TransformCoord = SseVec3TransformCoord;
  t->UtMatrixDeterminant = SseMatrixDeterminant;
  t->UtPlaneFromPoints = SsePlaneFromPoints;
  t->UtVec4Cross = SseVec4Cross;
  t->UtVec2Hermite = SseVec2Hermite;
  t->UtMatrixInverse = SseMatrixInverse;
  t->UtQuaternionMultiply = SseQuaternionMultiply;
  t->UtQuaternionNormalize = SseQuaternionNormalize;
  t->UtPlaneNormalize = SsePlaneNormalize;
  t->UtPlaneIntersectLine = SsePlaneIntersectLine;
  t->UtQuaternionRotationMatrix = SseQuaternionRotationMatrix;
  t->UtQuaternionRotationYawPitchRoll = SseQuaternionRotationYawPitchRoll;
  t->UtMatrixShadow = SseMatrixShadow;
  t->UtMatrixReflect = SseMatrixReflect;
  t->UtPlaneTransform = SsePlaneTransform;
  t->UtQuaternionInverse = SseQuaternionInverse;
  t->UtVec2CatmullRom = SseVec2CatmullRom;
  t->UtVec2BaryCentric = SseVec2BaryCentric;
  t->UtVec3Hermite = SseVec3Hermite;
  t->UtVec3CatmullRom = SseVec3CatmullRom;
  t->UtVec3BaryCentric = SseVec3BaryCentric;
  t->UtVec4Hermite = SseVec4Hermite;
  t->UtVec4CatmullRom = SseVec4CatmullRom;
  t->UtVec4BaryCentric = SseVec4BaryCentric;
  // The half-to-single array decoder is replaced here but the encoder slot is not, so the two
  // directions can come from different families.
  t->UtFloat16To32Array = SseFloat16To32Array;
  t->UtVec2TransformArray = SseVec2TransformArray;
  t->UtVec2TransformCoordArray = SseVec2TransformCoordArray;
  t->UtVec2TransformNormalArray = SseVec2TransformNormalArray;
  t->UtVec3TransformArray = SseVec3TransformArray;
  t->UtVec3TransformCoordArray = SseVec3TransformCoordArray;
  t->UtVec3TransformNormalArray = SseVec3TransformNormalArray;
  t->UtVec4TransformArray = SseVec4TransformArray;
  t->UtPlaneTransformArray = SsePlaneTransformArray;
  // FillSse2Entries below takes these same two Psgp kernels.
  t->PsgpUpdateSkinnedMesh = SsePsgpUpdateSkinnedMesh;
  t->PsgpTessellateNPatch = SsePsgpTessellateNPatch;
}

// The SSE2 level: its own forms where it has them, the SSE forms in the other slots of the SSE
// column except the quaternion inverse, which stays generic.
void FillSse2Entries(FastMathTable* t) {
  // Among others, Vec2Transform, Vec2TransformNormal, Vec4Normalize, Vec2TransformCoord and the
  // Hermite, Catmull-Rom and barycentric slots take the SSE forms here, so a change to one of
  // those SSE routines changes this level too.
  t->UtVec2Transform = SseVec2Transform;
  t->UtVec3Transform = Sse2Vec3Transform;
  t->UtVec4Transform = Sse2Vec4Transform;
  t->UtMatrixMultiply = Sse2MatrixMultiply;
  t->UtMatrixMultiplyTranspose = Sse2MatrixMultiplyTranspose;
  t->UtVec2TransformNormal = SseVec2TransformNormal;
  t->UtVec3TransformNormal = Sse2Vec3TransformNormal;
  t->UtVec3Normalize = Sse2Vec3Normalize;
  t->UtVec4Normalize = SseVec4Normalize;
  t->UtVec2TransformCoord = SseVec2TransformCoord;
  t->UtVec3TransformCoord = Sse2Vec3TransformCoord;
  t->UtMatrixDeterminant = Sse2MatrixDeterminant;
  t->UtPlaneFromPoints = Sse2PlaneFromPoints;
  t->UtVec4Cross = Sse2Vec4Cross;
  t->UtVec2Hermite = SseVec2Hermite;
  // Set before the AVX2 and AVX-512 blocks below, either of which overwrites it; the SSE2 inverse
  // remains only where neither applies.
  t->UtMatrixInverse = Sse2MatrixInverse;
  t->UtQuaternionMultiply = SseQuaternionMultiply;
  t->UtQuaternionNormalize = SseQuaternionNormalize;
  t->UtPlaneNormalize = Sse2PlaneNormalize;
  t->UtPlaneIntersectLine = SsePlaneIntersectLine;
  t->UtQuaternionRotationMatrix = Sse2QuaternionRotationMatrix;
  t->UtQuaternionRotationYawPitchRoll = Sse2QuaternionRotationYawPitchRoll;
  t->UtMatrixShadow = Sse2MatrixShadow;
  t->UtMatrixReflect = Sse2MatrixReflect;
  t->UtPlaneTransform = Sse2PlaneTransform;
  t->UtVec2CatmullRom = SseVec2CatmullRom;
  t->UtVec2BaryCentric = SseVec2BaryCentric;
  t->UtVec3Hermite = SseVec3Hermite;
  t->UtVec3CatmullRom = SseVec3CatmullRom;
  t->UtVec3BaryCentric = SseVec3BaryCentric;
  t->UtVec4Hermite = SseVec4Hermite;
  t->UtVec4CatmullRom = SseVec4CatmullRom;
  t->UtVec4BaryCentric = SseVec4BaryCentric;
  // The encoder slot UtFloat32To16Array is not set by the SSE2 baseline; it changes only through
  // the AVX2 or AVX-512 block below.
  t->UtFloat16To32Array = Sse2Float16To32Array;
  t->UtVec2TransformArray = Sse2Vec2TransformArray;
  t->UtVec2TransformCoordArray = Sse2Vec2TransformCoordArray;
  t->UtVec2TransformNormalArray = Sse2Vec2TransformNormalArray;
  t->UtVec3TransformArray = Sse2Vec3TransformArray;
  t->UtVec3TransformCoordArray = Sse2Vec3TransformCoordArray;
  t->UtVec3TransformNormalArray = Sse2Vec3TransformNormalArray;
  t->UtVec4TransformArray = Sse2Vec4TransformArray;
  t->UtPlaneTransformArray = Sse2PlaneTransformArray;
  t->PsgpUpdateSkinnedMesh = SsePsgpUpdateSkinnedMesh;
  t->PsgpTessellateNPatch = SsePsgpTessellateNPatch;
  // Where the processor also has AVX2, wider forms of the same arithmetic replace a few of
  // these; the level stays SSE2.
  if (ProcessorHasAvx2()) {
    // These overrides must stay after the SSE2 assignments above, which would otherwise replace
    // them. With AVX2 the matrix multiply, the matrix inverse, both half conversions and the
    // coordinate array transform go to AVX2, and the rest stay SSE2 or SSE.
    t->UtMatrixMultiply = Avx2MatrixMultiply;
    t->UtMatrixInverse = Avx2MatrixInverse;
    t->UtFloat32To16Array = Avx2Float32To16Array;
    t->UtFloat16To32Array = Avx2Float16To32Array;
    t->UtVec3TransformCoordArray = Avx2Vec3TransformCoordArray;
  }
  // And where it has AVX-512, the inverse and the half encoder go wider still.
  if (ProcessorHasAvx512()) {
    // Applied after the AVX2 block, so with both the inverse and the half encoder end as AVX-512
    // forms while the multiply, the half decoder and the coordinate array stay AVX2. A processor
    // reporting AVX-512 without AVX2 gets these two but keeps the SSE2 multiply and decoder.
    t->UtMatrixInverse = Avx512MatrixInverse;
    t->UtFloat32To16Array = Avx512Float32To16Array;
  }
}

#else

// Without SSE the SSE and SSE2 levels keep the generic table; they are chosen only on x86.
void FillSseEntries(FastMathTable*) {}
// An empty fill leaves the x87 fast entries and the generic table as they were, whatever level the
// caller reports.
void FillSse2Entries(FastMathTable*) {}

#endif

// The AMD level decides by CPUID which of its groups apply: the 3DNow! forms need MMX and
// 3DNow!, the four K7 forms the extensions of both as well, and the array forms SSE, whatever
// the other groups did.
void FillAmdEntries(FastMathTable* t) {
  // The caller chose this level by the operating system's 3DNow! flag; the groups below test CPUID
  // bits again, and when none of them applies the table keeps the x87 fast entries although the
  // level reported is the AMD one.
  const uint32_t flags = GetCpuFeatureFlags();
  // This group writes 58 slots, among them several that the SSE, SSE2 and AVX fills never set,
  // such as UtVec3Project, UtQuaternionSlerp and the rotation matrices; it leaves the array
  // transforms and the Psgp kernels alone.
  if ((flags & CPU_FEATURE_MMX) && (flags & CPU_FEATURE_3DNOW)) {
    t->UtVec2Transform = ThreeDNowVec2Transform;
    t->UtVec3Transform = ThreeDNowVec3Transform;
    t->UtVec4Transform = ThreeDNowVec4Transform;
    t->UtMatrixMultiply = ThreeDNowMatrixMultiply;
    t->UtMatrixMultiplyTranspose = ThreeDNowMatrixMultiplyTranspose;
    t->UtVec2TransformNormal = ThreeDNowVec2TransformNormal;
    t->UtVec3TransformNormal = ThreeDNowVec3TransformNormal;
    t->UtVec3Normalize = ThreeDNowVec3Normalize;
    t->UtVec4Normalize = ThreeDNowVec4Normalize;
    t->UtVec2TransformCoord = ThreeDNowVec2TransformCoord;
    t->UtVec3TransformCoord = ThreeDNowVec3TransformCoord;
    t->UtMatrixDeterminant = ThreeDNowMatrixDeterminant;
    t->UtPlaneFromPointNormal = ThreeDNowPlaneFromPointNormal;
    t->UtPlaneFromPoints = ThreeDNowPlaneFromPoints;
    t->UtVec3Project = ThreeDNowVec3Project;
    t->UtVec3Unproject = ThreeDNowVec3Unproject;
    t->UtVec4Cross = ThreeDNowVec4Cross;
    t->UtVec2Hermite = ThreeDNowVec2Hermite;
    t->UtMatrixInverse = ThreeDNowMatrixInverse;
    t->UtQuaternionMultiply = ThreeDNowQuaternionMultiply;
    t->UtQuaternionNormalize = ThreeDNowQuaternionNormalize;
    t->UtPlaneNormalize = ThreeDNowPlaneNormalize;
    t->UtPlaneIntersectLine = ThreeDNowPlaneIntersectLine;
    t->UtQuaternionToAxisAngle = ThreeDNowQuaternionToAxisAngle;
    t->UtQuaternionRotationMatrix = ThreeDNowQuaternionRotationMatrix;
    t->UtQuaternionRotationYawPitchRoll = ThreeDNowQuaternionRotationYawPitchRoll;
    t->UtMatrixTranslation = ThreeDNowMatrixTranslation;
    t->UtMatrixShadow = ThreeDNowMatrixShadow;
    t->UtMatrixReflect = ThreeDNowMatrixReflect;
    t->UtQuaternionRotationAxis = ThreeDNowQuaternionRotationAxis;
    t->UtMatrixRotationX = ThreeDNowMatrixRotationX;
    t->UtMatrixRotationY = ThreeDNowMatrixRotationY;
    t->UtMatrixRotationZ = ThreeDNowMatrixRotationZ;
    t->UtMatrixScaling = ThreeDNowMatrixScaling;
    t->UtPlaneTransform = ThreeDNowPlaneTransform;
    t->UtQuaternionSlerp = ThreeDNowQuaternionSlerp;
    t->UtQuaternionBaryCentric = ThreeDNowQuaternionBaryCentric;
    t->UtMatrixTranspose = ThreeDNowMatrixTranspose;
    t->UtMatrixRotationQuaternion = ThreeDNowMatrixRotationQuaternion;
    t->UtMatrixRotationYawPitchRoll = ThreeDNowMatrixRotationYawPitchRoll;
    t->UtMatrixAffineTransformation = ThreeDNowMatrixAffineTransformation;
    t->UtMatrixRotationAxis = ThreeDNowMatrixRotationAxis;
    t->UtQuaternionSquad = ThreeDNowQuaternionSquad;
    t->UtQuaternionInverse = ThreeDNowQuaternionInverse;
    t->UtQuaternionSquadSetup = ThreeDNowQuaternionSquadSetup;
    t->UtVec2Normalize = ThreeDNowVec2Normalize;
    t->UtVec2CatmullRom = ThreeDNowVec2CatmullRom;
    t->UtVec2BaryCentric = ThreeDNowVec2BaryCentric;
    t->UtVec3Hermite = ThreeDNowVec3Hermite;
    t->UtVec3CatmullRom = ThreeDNowVec3CatmullRom;
    t->UtVec3BaryCentric = ThreeDNowVec3BaryCentric;
    t->UtVec4Hermite = ThreeDNowVec4Hermite;
    t->UtVec4CatmullRom = ThreeDNowVec4CatmullRom;
    t->UtVec4BaryCentric = ThreeDNowVec4BaryCentric;
    t->UtQuaternionLn = ThreeDNowQuaternionLn;
    t->UtQuaternionExp = ThreeDNowQuaternionExp;
    t->UtFloat32To16Array = ThreeDNowFloat32To16Array;
    t->UtFloat16To32Array = ThreeDNowFloat16To32Array;
    // Nested inside the 3DNow! group and placed after it: the four K7 forms replace 3DNow! ones
    // already written, and a processor with the extensions but without base 3DNow! and MMX gets
    // neither.
    if ((flags & CPU_FEATURE_3DNOW_EXT) && (flags & CPU_FEATURE_MMX_EXT)) {
      t->UtVec3Unproject = K7Vec3Unproject;
      t->UtMatrixInverse = K7MatrixInverse;
      t->UtQuaternionRotationMatrix = K7QuaternionRotationMatrix;
      t->UtMatrixRotationQuaternion = K7MatrixRotationQuaternion;
    }
  }
#if defined(__SSE2__)
  // Outside the 3DNow! test, so a processor with SSE gets these even when neither 3DNow! group
  // applied; the 3DNow! group sets none of these eight array slots, so nothing of it is
  // overwritten. Without __SSE2__ at compile time this block is absent and the slots keep the
  // table's earlier entries.
  if (flags & CPU_FEATURE_SSE) {
    t->UtVec2TransformArray = AmdSseVec2TransformArray;
    t->UtVec2TransformCoordArray = AmdSseVec2TransformCoordArray;
    t->UtVec2TransformNormalArray = AmdSseVec2TransformNormalArray;
    t->UtVec3TransformArray = AmdSseVec3TransformArray;
    t->UtVec3TransformCoordArray = AmdSseVec3TransformCoordArray;
    t->UtVec3TransformNormalArray = AmdSseVec3TransformNormalArray;
    t->UtVec4TransformArray = AmdSseVec4TransformArray;
    t->UtPlaneTransformArray = AmdSsePlaneTransformArray;
  }
#endif
}
