// PixelDestination: memory that the caller of DecodedImage::Load offers a reader for the pixels
// of the top level, so that an image that needs no conversion afterwards is decoded where it
// is going to stay, instead of into the record and then copied there.
#pragma once

#include "win32/win32_types.h"

struct DecodedImage;

class PixelDestination {
 public:
  // Asked once by a reader that can decode into the caller's memory, when `image` holds the
  // format, width, height and depth it will have and before any pixel is decoded. Returns the
  // first row of room for those pixels, rows `*rowPitch` bytes apart; or null, and the reader
  // decodes into pixels of the record's own as usual. The reader may still fail after an
  // offer was taken; the record's pixels then no longer point at it.
  virtual BYTE* Offer(const DecodedImage& image, UINT* rowPitch) = 0;

  // Told by a reader whose offer was taken each time the rows from the top down to row
  // `rows` - 1 hold their final pixels (rows arrive in order), while they are likely still in
  // the cache: the moment to read them for something else cheaply.
  virtual void RowsDecoded(UINT rows) = 0;

 protected:
  ~PixelDestination() = default;
};
