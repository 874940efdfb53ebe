// SaveDecodedImage: stores a chain of records (levels and faces of locked pixels) as an image
// file: it picks the pixel format the file format stores closest to the chain's, converts every
// record into it when it differs, and runs the file format's writer into a file or a buffer.
#pragma once

#include "ut/image/decoded_image.h"
#include "ut_save.h"

enum SaveMode : DWORD {
  SAVE_TO_NARROW_PATH = 0,  // destination: LPCSTR
  SAVE_TO_WIDE_PATH = 1,    // destination: LPCWSTR
  SAVE_TO_MEMORY = 2,       // destination: UtBuffer**, which receives exactly the file's bytes
};

// S_OK; D3DERR_INVALIDCALL for a file format without a writer or no format it can store the
// pixels in; E_OUTOFMEMORY; UTERR_INVALIDDATA when the file can't be created or put in place;
// E_FAIL for a failed conversion or write. A file is replaced only after a complete write.
HRESULT SaveDecodedImage(DecodedImage* top, const void* destination, UtImageFileFormat fileFormat, DWORD mode);

// The formats a file format stores, ended by D3DFMT_UNKNOWN; null for a file format that can't
// be written.
const D3DFORMAT* StoredFormats(UtImageFileFormat fileFormat);
