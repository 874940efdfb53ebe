// The one list of the dispatched math routines, in slot order. Each entry gives the public entry
// point, its generic form, the result type, the parameters and the argument list that forwards
// them. The table type, the generic table, the first-call routines and the public entry points
// are all stamped from this list, so they cannot drift apart.
//
//   X(slot, public name, generic name, result, (parameters), (arguments))
#pragma once

// Each use defines X, expands this list and undefines X. The slot number is read only by the
// FastMathSlot enum. An entry's position sets the member order of both tables and of their
// positional initialisers, so the numbers must run 0 to 72 in list order and the count must match
// kFastMathSlotCount, which the size static_assert checks. The params and args are pasted as
// written: entry 11 becomes float FirstCall_UtMatrixDeterminant(const UtMatrix* m), whose body
// calls the loaded slot with (m), so args must name every parameter in order. The void entries 23,
// 45 and 69 still compile there, because C++ allows returning a void call.
#define UT_FAST_MATH_SLOTS(X)                                                                      \
  X(0, UtVec2Transform, GenericVec2Transform, UtVector4*,                                          \
    (UtVector4* out, const UtVector2* v, const UtMatrix* m), (out, v, m))                          \
  X(1, UtVec3Transform, GenericVec3Transform, UtVector4*,                                          \
    (UtVector4* out, const UtVector3* v, const UtMatrix* m), (out, v, m))                          \
  X(2, UtVec4Transform, GenericVec4Transform, UtVector4*,                                          \
    (UtVector4* out, const UtVector4* v, const UtMatrix* m), (out, v, m))                          \
  X(3, UtMatrixMultiply, GenericMatrixMultiply, UtMatrix*,                                         \
    (UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2), (out, m1, m2))                        \
  X(4, UtMatrixMultiplyTranspose, GenericMatrixMultiplyTranspose, UtMatrix*,                       \
    (UtMatrix* out, const UtMatrix* m1, const UtMatrix* m2), (out, m1, m2))                        \
  X(5, UtVec2TransformNormal, GenericVec2TransformNormal, UtVector2*,                              \
    (UtVector2* out, const UtVector2* v, const UtMatrix* m), (out, v, m))                          \
  X(6, UtVec3TransformNormal, GenericVec3TransformNormal, UtVector3*,                              \
    (UtVector3* out, const UtVector3* v, const UtMatrix* m), (out, v, m))                          \
  X(7, UtVec3Normalize, GenericVec3Normalize, UtVector3*, (UtVector3* out, const UtVector3* v),    \
    (out, v))                                                                                      \
  X(8, UtVec4Normalize, GenericVec4Normalize, UtVector4*, (UtVector4* out, const UtVector4* v),    \
    (out, v))                                                                                      \
  X(9, UtVec2TransformCoord, GenericVec2TransformCoord, UtVector2*,                                \
    (UtVector2* out, const UtVector2* v, const UtMatrix* m), (out, v, m))                          \
  X(10, UtVec3TransformCoord, GenericVec3TransformCoord, UtVector3*,                               \
    (UtVector3* out, const UtVector3* v, const UtMatrix* m), (out, v, m))                          \
  X(11, UtMatrixDeterminant, GenericMatrixDeterminant, float, (const UtMatrix* m), (m))            \
  X(12, UtPlaneFromPointNormal, GenericPlaneFromPointNormal, UtPlane*,                             \
    (UtPlane* out, const UtVector3* point, const UtVector3* normal), (out, point, normal))         \
  X(13, UtPlaneFromPoints, GenericPlaneFromPoints, UtPlane*,                                       \
    (UtPlane* out, const UtVector3* p1, const UtVector3* p2, const UtVector3* p3),                 \
    (out, p1, p2, p3))                                                                             \
  X(14, UtVec3Project, GenericVec3Project, UtVector3*,                                             \
    (UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,                             \
     const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world),                     \
    (out, v, viewport, projection, view, world))                                                   \
  X(15, UtVec3Unproject, GenericVec3Unproject, UtVector3*,                                         \
    (UtVector3* out, const UtVector3* v, const D3DVIEWPORT9* viewport,                             \
     const UtMatrix* projection, const UtMatrix* view, const UtMatrix* world),                     \
    (out, v, viewport, projection, view, world))                                                   \
  X(16, UtVec4Cross, GenericVec4Cross, UtVector4*,                                                 \
    (UtVector4* out, const UtVector4* u, const UtVector4* v, const UtVector4* w), (out, u, v, w))  \
  X(17, UtVec2Hermite, GenericVec2Hermite, UtVector2*,                                             \
    (UtVector2* out, const UtVector2* p1, const UtVector2* t1, const UtVector2* p2,                \
     const UtVector2* t2, float s),                                                                \
    (out, p1, t1, p2, t2, s))                                                                      \
  X(18, UtMatrixInverse, GenericMatrixInverse, UtMatrix*,                                          \
    (UtMatrix* out, float* determinant, const UtMatrix* m), (out, determinant, m))                 \
  X(19, UtQuaternionMultiply, GenericQuaternionMultiply, UtQuaternion*,                            \
    (UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* q2), (out, q1, q2))            \
  X(20, UtQuaternionNormalize, GenericQuaternionNormalize, UtQuaternion*,                          \
    (UtQuaternion* out, const UtQuaternion* q), (out, q))                                          \
  X(21, UtPlaneNormalize, GenericPlaneNormalize, UtPlane*, (UtPlane* out, const UtPlane* p),       \
    (out, p))                                                                                      \
  X(22, UtPlaneIntersectLine, GenericPlaneIntersectLine, UtVector3*,                               \
    (UtVector3* out, const UtPlane* plane, const UtVector3* p1, const UtVector3* p2),              \
    (out, plane, p1, p2))                                                                          \
  X(23, UtQuaternionToAxisAngle, GenericQuaternionToAxisAngle, void,                               \
    (const UtQuaternion* q, UtVector3* axis, float* angle), (q, axis, angle))                      \
  X(24, UtQuaternionRotationMatrix, GenericQuaternionRotationMatrix, UtQuaternion*,                \
    (UtQuaternion* out, const UtMatrix* m), (out, m))                                              \
  X(25, UtQuaternionRotationYawPitchRoll, GenericQuaternionRotationYawPitchRoll, UtQuaternion*,    \
    (UtQuaternion* out, float yaw, float pitch, float roll), (out, yaw, pitch, roll))              \
  X(26, UtMatrixTranslation, GenericMatrixTranslation, UtMatrix*,                                  \
    (UtMatrix* out, float x, float y, float z), (out, x, y, z))                                    \
  X(27, UtMatrixShadow, GenericMatrixShadow, UtMatrix*,                                            \
    (UtMatrix* out, const UtVector4* light, const UtPlane* plane), (out, light, plane))            \
  X(28, UtMatrixReflect, GenericMatrixReflect, UtMatrix*, (UtMatrix* out, const UtPlane* plane),   \
    (out, plane))                                                                                  \
  X(29, UtQuaternionRotationAxis, GenericQuaternionRotationAxis, UtQuaternion*,                    \
    (UtQuaternion* out, const UtVector3* axis, float angle), (out, axis, angle))                   \
  X(30, UtMatrixRotationX, GenericMatrixRotationX, UtMatrix*, (UtMatrix* out, float angle),        \
    (out, angle))                                                                                  \
  X(31, UtMatrixRotationY, GenericMatrixRotationY, UtMatrix*, (UtMatrix* out, float angle),        \
    (out, angle))                                                                                  \
  X(32, UtMatrixRotationZ, GenericMatrixRotationZ, UtMatrix*, (UtMatrix* out, float angle),        \
    (out, angle))                                                                                  \
  X(33, UtMatrixScaling, GenericMatrixScaling, UtMatrix*,                                          \
    (UtMatrix* out, float sx, float sy, float sz), (out, sx, sy, sz))                              \
  X(34, UtPlaneTransform, GenericPlaneTransform, UtPlane*,                                         \
    (UtPlane* out, const UtPlane* p, const UtMatrix* m), (out, p, m))                              \
  X(35, UtQuaternionSlerp, GenericQuaternionSlerp, UtQuaternion*,                                  \
    (UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* q2, float t),                  \
    (out, q1, q2, t))                                                                              \
  X(36, UtQuaternionBaryCentric, GenericQuaternionBaryCentric, UtQuaternion*,                      \
    (UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* q2, const UtQuaternion* q3,    \
     float f, float g),                                                                            \
    (out, q1, q2, q3, f, g))                                                                       \
  X(37, UtMatrixTranspose, GenericMatrixTranspose, UtMatrix*, (UtMatrix* out, const UtMatrix* m),  \
    (out, m))                                                                                      \
  X(38, UtMatrixRotationQuaternion, GenericMatrixRotationQuaternion, UtMatrix*,                    \
    (UtMatrix* out, const UtQuaternion* q), (out, q))                                              \
  X(39, UtMatrixTransformation, GenericMatrixTransformation, UtMatrix*,                            \
    (UtMatrix* out, const UtVector3* scalingCentre, const UtQuaternion* scalingRotation,           \
     const UtVector3* scaling, const UtVector3* rotationCentre, const UtQuaternion* rotation,      \
     const UtVector3* translation),                                                                \
    (out, scalingCentre, scalingRotation, scaling, rotationCentre, rotation, translation))         \
  X(40, UtMatrixRotationYawPitchRoll, GenericMatrixRotationYawPitchRoll, UtMatrix*,                \
    (UtMatrix* out, float yaw, float pitch, float roll), (out, yaw, pitch, roll))                  \
  X(41, UtMatrixAffineTransformation, GenericMatrixAffineTransformation, UtMatrix*,                \
    (UtMatrix* out, float scaling, const UtVector3* rotationCentre, const UtQuaternion* rotation,  \
     const UtVector3* translation),                                                                \
    (out, scaling, rotationCentre, rotation, translation))                                         \
  X(42, UtMatrixRotationAxis, GenericMatrixRotationAxis, UtMatrix*,                                \
    (UtMatrix* out, const UtVector3* axis, float angle), (out, axis, angle))                       \
  X(43, UtQuaternionSquad, GenericQuaternionSquad, UtQuaternion*,                                  \
    (UtQuaternion* out, const UtQuaternion* q1, const UtQuaternion* a, const UtQuaternion* b,      \
     const UtQuaternion* c, float t),                                                              \
    (out, q1, a, b, c, t))                                                                         \
  X(44, UtQuaternionInverse, GenericQuaternionInverse, UtQuaternion*,                              \
    (UtQuaternion* out, const UtQuaternion* q), (out, q))                                          \
  X(45, UtQuaternionSquadSetup, GenericQuaternionSquadSetup, void,                                 \
    (UtQuaternion* aOut, UtQuaternion* bOut, UtQuaternion* cOut, const UtQuaternion* q0,           \
     const UtQuaternion* q1, const UtQuaternion* q2, const UtQuaternion* q3),                      \
    (aOut, bOut, cOut, q0, q1, q2, q3))                                                            \
  X(46, UtVec2Normalize, GenericVec2Normalize, UtVector2*, (UtVector2* out, const UtVector2* v),   \
    (out, v))                                                                                      \
  X(47, UtVec2CatmullRom, GenericVec2CatmullRom, UtVector2*,                                       \
    (UtVector2* out, const UtVector2* p0, const UtVector2* p1, const UtVector2* p2,                \
     const UtVector2* p3, float s),                                                                \
    (out, p0, p1, p2, p3, s))                                                                      \
  X(48, UtVec2BaryCentric, GenericVec2BaryCentric, UtVector2*,                                     \
    (UtVector2* out, const UtVector2* p1, const UtVector2* p2, const UtVector2* p3, float f,       \
     float g),                                                                                     \
    (out, p1, p2, p3, f, g))                                                                       \
  X(49, UtVec3Hermite, GenericVec3Hermite, UtVector3*,                                             \
    (UtVector3* out, const UtVector3* p1, const UtVector3* t1, const UtVector3* p2,                \
     const UtVector3* t2, float s),                                                                \
    (out, p1, t1, p2, t2, s))                                                                      \
  X(50, UtVec3CatmullRom, GenericVec3CatmullRom, UtVector3*,                                       \
    (UtVector3* out, const UtVector3* p0, const UtVector3* p1, const UtVector3* p2,                \
     const UtVector3* p3, float s),                                                                \
    (out, p0, p1, p2, p3, s))                                                                      \
  X(51, UtVec3BaryCentric, GenericVec3BaryCentric, UtVector3*,                                     \
    (UtVector3* out, const UtVector3* p1, const UtVector3* p2, const UtVector3* p3, float f,       \
     float g),                                                                                     \
    (out, p1, p2, p3, f, g))                                                                       \
  X(52, UtVec4Hermite, GenericVec4Hermite, UtVector4*,                                             \
    (UtVector4* out, const UtVector4* p1, const UtVector4* t1, const UtVector4* p2,                \
     const UtVector4* t2, float s),                                                                \
    (out, p1, t1, p2, t2, s))                                                                      \
  X(53, UtVec4CatmullRom, GenericVec4CatmullRom, UtVector4*,                                       \
    (UtVector4* out, const UtVector4* p0, const UtVector4* p1, const UtVector4* p2,                \
     const UtVector4* p3, float s),                                                                \
    (out, p0, p1, p2, p3, s))                                                                      \
  X(54, UtVec4BaryCentric, GenericVec4BaryCentric, UtVector4*,                                     \
    (UtVector4* out, const UtVector4* p1, const UtVector4* p2, const UtVector4* p3, float f,       \
     float g),                                                                                     \
    (out, p1, p2, p3, f, g))                                                                       \
  X(55, UtQuaternionLn, GenericQuaternionLn, UtQuaternion*,                                        \
    (UtQuaternion* out, const UtQuaternion* q), (out, q))                                          \
  X(56, UtQuaternionExp, GenericQuaternionExp, UtQuaternion*,                                      \
    (UtQuaternion* out, const UtQuaternion* q), (out, q))                                          \
  X(57, UtFloat32To16Array, GenericFloat32To16Array, UtFloat16*,                                   \
    (UtFloat16* out, const float* in, unsigned n), (out, in, n))                                   \
  X(58, UtFloat16To32Array, GenericFloat16To32Array, float*,                                       \
    (float* out, const UtFloat16* in, unsigned n), (out, in, n))                                   \
  X(59, UtVec2TransformArray, GenericVec2TransformArray, UtVector4*,                               \
    (UtVector4* out, UINT outStride, const UtVector2* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(60, UtVec2TransformCoordArray, GenericVec2TransformCoordArray, UtVector2*,                     \
    (UtVector2* out, UINT outStride, const UtVector2* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(61, UtVec2TransformNormalArray, GenericVec2TransformNormalArray, UtVector2*,                   \
    (UtVector2* out, UINT outStride, const UtVector2* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(62, UtVec3TransformArray, GenericVec3TransformArray, UtVector4*,                               \
    (UtVector4* out, UINT outStride, const UtVector3* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(63, UtVec3TransformCoordArray, GenericVec3TransformCoordArray, UtVector3*,                     \
    (UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(64, UtVec3TransformNormalArray, GenericVec3TransformNormalArray, UtVector3*,                   \
    (UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(65, UtVec4TransformArray, GenericVec4TransformArray, UtVector4*,                               \
    (UtVector4* out, UINT outStride, const UtVector4* v, UINT vStride, const UtMatrix* m, UINT n), \
    (out, outStride, v, vStride, m, n))                                                            \
  X(66, UtVec3ProjectArray, GenericVec3ProjectArray, UtVector3*,                                   \
    (UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride,                             \
     const D3DVIEWPORT9* viewport, const UtMatrix* projection, const UtMatrix* view,               \
     const UtMatrix* world, UINT n),                                                               \
    (out, outStride, v, vStride, viewport, projection, view, world, n))                            \
  X(67, UtVec3UnprojectArray, GenericVec3UnprojectArray, UtVector3*,                               \
    (UtVector3* out, UINT outStride, const UtVector3* v, UINT vStride,                             \
     const D3DVIEWPORT9* viewport, const UtMatrix* projection, const UtMatrix* view,               \
     const UtMatrix* world, UINT n),                                                               \
    (out, outStride, v, vStride, viewport, projection, view, world, n))                            \
  X(68, UtPlaneTransformArray, GenericPlaneTransformArray, UtPlane*,                               \
    (UtPlane* out, UINT outStride, const UtPlane* p, UINT pStride, const UtMatrix* m, UINT n),     \
    (out, outStride, p, pStride, m, n))                                                            \
  X(69, PsgpUpdateSkinnedMesh, GenericPsgpUpdateSkinnedMesh, void,                                 \
    (const UtMatrix* boneMatrices, const UtMatrix* normalMatrices, const void* srcVertices,        \
     void* dstVertices, unsigned vertexCount, unsigned stride, const UtVector3** srcNormals,       \
     UtVector3** dstNormals, unsigned normalCount, unsigned computedBytes, const float* weights,   \
     BOOL copyFirst),                                                                              \
    (boneMatrices, normalMatrices, srcVertices, dstVertices, vertexCount, stride, srcNormals,      \
     dstNormals, normalCount, computedBytes, weights, copyFirst))                                  \
  X(70, PsgpTessellateNPatch, GenericPsgpTessellateNPatch, unsigned,                               \
    (const UtVector3* normals, const float* params, unsigned count, float* out,                    \
     const float* vertexA, const float* vertexB, const float* vertexC, unsigned vertexDwords),     \
    (normals, params, count, out, vertexA, vertexB, vertexC, vertexDwords))                        \
  X(71, UtMatrixTransformation2D, GenericMatrixTransformation2D, UtMatrix*,                        \
    (UtMatrix* out, const UtVector2* scalingCentre, float scalingRotation,                         \
     const UtVector2* scaling, const UtVector2* rotationCentre, float rotation,                    \
     const UtVector2* translation),                                                                \
    (out, scalingCentre, scalingRotation, scaling, rotationCentre, rotation, translation))         \
  X(72, UtMatrixAffineTransformation2D, GenericMatrixAffineTransformation2D, UtMatrix*,            \
    (UtMatrix* out, float scaling, const UtVector2* rotationCentre, float rotation,                \
     const UtVector2* translation),                                                                \
    (out, scaling, rotationCentre, rotation, translation))
