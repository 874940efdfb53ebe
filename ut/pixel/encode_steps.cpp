#include "ut/pixel/encode_steps.h"

void ReplaceRedByLuminance(UtColor* row, unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    UtColor& c = row[i];
    c.r = 0.0721f * c.b + 0.7154f * c.g + 0.2125f * c.r;
  }
}

void NormalizeColorVector(UtColor& c) {
  // Through the public routine, so the processor's fastest normalisation serves the codecs.
  UtVector3 v(c.r, c.g, c.b);
  UtVec3Normalize(&v, &v);
  c.r = v.x;
  c.g = v.y;
  c.b = v.z;
}
