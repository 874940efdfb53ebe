// The K7 forms: four slots whose 3DNow! forms are replaced when the processor also reports the
// 3DNow! extensions and the AMD MMX extensions. Same arithmetic as the 3DNow! forms.
//
// Slot routine                             form
// 15   UtVec3Unproject                      K7Vec3Unproject
// 18   UtMatrixInverse                      K7MatrixInverse
// 24   UtQuaternionRotationMatrix           K7QuaternionRotationMatrix
// 38   UtMatrixRotationQuaternion           K7MatrixRotationQuaternion
#pragma once

#include "ut_math.h"

UtVector3* K7Vec3Unproject(UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,
                           const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world);
UtMatrix* K7MatrixInverse(UtMatrix* out, float* determinant, const UtMatrix* m);
UtQuaternion* K7QuaternionRotationMatrix(UtQuaternion* out, const UtMatrix* m);
UtMatrix* K7MatrixRotationQuaternion(UtMatrix* out, const UtQuaternion* q);
