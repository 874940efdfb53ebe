/*
 * Fills a DecodedImage as a borrowed view of a locked pixel block, with its box moved back to the
 * start of the format's storage units.
 */
#include "ut/image/decoded_image.h"
#include "ut/pixel/pixel_block_desc.h"
#include "ut/surface/lock_units.h"

void DecodedImage::FromPixelBlock(const PixelBlockDesc& block) {
  format = block.format;
  pixels = block.bits;
  palette = block.palette;
  rowPitch = block.rowPitch;
  slicePitch = block.slicePitch;
  box = block.region;
  // The writers address stored units, which begin on multiples of their size.
  if (const LockUnit* unit = FindLockUnit(format)) {
    // E.g. a unit 4 wide and a Left of 6 gives 6 - 6 % 4 = 4. Right stays put, so the width grows
    // by 2.
    box.Left -= box.Left % unit->width;
    box.Top -= box.Top % unit->height;
  }
  width = box.Right - box.Left;
  height = box.Bottom - box.Top;
  depth = box.Back - box.Front;
  // The pixels and palette still belong to the block, so nothing here frees them.
  ownsPixels = FALSE;
  ownsPalette = FALSE;
}
