// The K7 forms (3DNow! with the AMD extensions), installed over the 3DNow! forms of their four
// slots. They compute what the 3DNow! forms compute; what the extended instructions rearrange
// (register moves and swaps) leaves no trace in the results, so they share the 3DNow! arithmetic,
// and the K7 unprojection inverts through the K7 inverse.
#include "variants_k7.h"

#include "amd_arithmetic.h"
#include "variants_3dnow.h"

UtMatrix* K7MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m) {
  return ThreeDNowMatrixInverse(out, determinant, m);
}

UtQuaternion* K7QuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m) {
  return ThreeDNowQuaternionRotationMatrix(out, m);
}

UtMatrix* K7MatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q) {
  return ThreeDNowMatrixRotationQuaternion(out, q);
}

UtVector3* K7Vec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                           const UtMatrix* projection, const UtMatrix* view,
                           const UtMatrix* world) {
  return amd::Unproject(out, v, viewport, projection, view, world, K7MatrixInverse);
}
