// The x87 fast forms, installed at every level over the generic routines. They keep the generic
// formulas and precision; they differ in how the product handles aliasing (row by row, column by
// column, or through a copy, instead of a full temporary) and in the normalisation, which keeps
// squared lengths within 1e-5 of 1 and scales by the table reciprocal square root.
//
// Slot routine                      form
//  0   UtVec2Transform              X87Vec2Transform
//  1   UtVec3Transform              X87Vec3Transform
//  2   UtVec4Transform              X87Vec4Transform
//  3   UtMatrixMultiply             X87MatrixMultiply
//  4   UtMatrixMultiplyTranspose    X87MatrixMultiplyTranspose
//  5   UtVec2TransformNormal        X87Vec2TransformNormal
//  6   UtVec3TransformNormal        X87Vec3TransformNormal
//  7   UtVec3Normalize              X87Vec3Normalize
// 34   UtPlaneTransform             X87PlaneTransform (the arithmetic of X87Vec4Transform)
#pragma once

#include "ut_math.h"

UtVector4* X87Vec2Transform(UtVector4* out, const UtVector2* v, const UtMatrix* m);
UtVector4* X87Vec3Transform(UtVector4* out, const UtVector3* v, const UtMatrix* m);
UtVector4* X87Vec4Transform(UtVector4* out, const UtVector4* v, const UtMatrix* m);
UtMatrix* X87MatrixMultiply(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtMatrix* X87MatrixMultiplyTranspose(UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2);
UtVector2* X87Vec2TransformNormal(UtVector2* out, const UtVector2* v, const UtMatrix* m);
UtVector3* X87Vec3TransformNormal(UtVector3* out, const UtVector3* v, const UtMatrix* m);
// Keeps a squared length within 1e-5 of 1 as it is, scales by the table reciprocal square root
// otherwise; zero, tiny and non-finite squared lengths are handled as the generic form does.
UtVector3* X87Vec3Normalize(UtVector3* out, const UtVector3* v);
UtPlane* X87PlaneTransform(UtPlane* out, const UtPlane* p, const UtMatrix* m);
