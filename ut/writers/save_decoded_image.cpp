/*
 * Saves a chain of decoded records as a file of the chosen type. StoredFormats lists the pixel
 * formats each writer stores, and FindClosestFormatInList picks one for the top record. Every
 * record of the chain (faces along nextFace, levels along nextLevel) is then converted into that
 * format in place. Next the stream is opened on a file or on memory, the writer runs under a
 * numeric locale scope, and Finish puts the result in place. The caller's records keep their
 * converted pixels even when a later step fails.
 */
#include "ut/writers/save_decoded_image.h"

#include <array>
#include <new>

#include "ut/image/dds_pixel_formats.h"
#include "ut/image/numeric_locale.h"
#include "ut/image/reader_sizes.h"
#include "ut/pixel/format_match.h"
#include "ut/surface/pixel_converter.h"
#include "ut/writers/image_output_stream.h"
#include "ut/writers/image_writers.h"
#include "ut_surface.h"

namespace {

// Each list ends with D3DFMT_UNKNOWN, as the one DdsFormats builds does.
constexpr D3DFORMAT kBmpFormats[] = {
    D3DFMT_P8,          D3DFMT_L8,          D3DFMT_R3G3B2,      D3DFMT_R8G8B8,   D3DFMT_X1R5G5B5,
    D3DFMT_X8R8G8B8,    D3DFMT_A8R8G8B8,    D3DFMT_R5G6B5,      D3DFMT_X4R4G4B4, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4,    D3DFMT_L16,         D3DFMT_A8L8,        D3DFMT_A8R3G3B2, D3DFMT_X8B8G8R8,
    D3DFMT_A8B8G8R8,    D3DFMT_A2B10G10R10, D3DFMT_A2R10G10B10, D3DFMT_G16R16,   D3DFMT_UNKNOWN};
constexpr D3DFORMAT kXrgbFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN};
constexpr D3DFORMAT kFloatFormats[] = {D3DFMT_A32B32G32R32F, D3DFMT_UNKNOWN};

// Every format of the DDS pixel-format table, in its order.
const D3DFORMAT* DdsFormats() {
  // Built once, on first use. At most 63 table formats are kept, so list[63] is always left for
  // the terminator.
  static const std::array<D3DFORMAT, 64> formats = [] {
    std::array<D3DFORMAT, 64> list{};
    size_t count = 0;
    for (const DdsPixelFormat& row : DdsPixelFormatTable()) {
      if (count + 1 < list.size()) list[count++] = row.format;
    }
    list[count] = D3DFMT_UNKNOWN;
    return list;
  }();
  return formats.data();
}

// StoredFormats already rejects every file type that this switch does not handle.
HRESULT RunWriter(UtImageFileFormat fileFormat, const DecodedImage& top, ImageOutputStream& stream) {
  switch (fileFormat) {
    case UT_IFF_BMP: return WriteBmp(top, stream, true);
    case UT_IFF_DIB: return WriteBmp(top, stream, false);
    case UT_IFF_JPG: return WriteJpeg(top, stream);
    case UT_IFF_PNG: return WritePng(top, stream);
    case UT_IFF_DDS: return WriteDds(top, stream);
    case UT_IFF_HDR: return WriteHdr(top, stream);
    case UT_IFF_PFM: return WritePfm(top, stream);
    default: return D3DERR_INVALIDCALL;
  }
}

// Formats whose stored bytes are another's with its alpha as the unused channel: a record of the
// first is one of the second as it stands, and needs no conversion (the unused bits are
// written as they are, which no reader looks at).
struct AlphaDropped {
  D3DFORMAT from;
  D3DFORMAT to;
};
constexpr AlphaDropped kAlphaDropped[] = {
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8},
    {D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5},
    {D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4},
};

// Only the four listed pairs match, and only in that direction: X8R8G8B8 to A8R8G8B8 still goes
// through the converter.
bool StoredAsItStands(D3DFORMAT from, D3DFORMAT to) {
  for (const AlphaDropped& pair : kAlphaDropped) {
    if (pair.from == from && pair.to == to) return true;
  }
  return false;
}

// Converts one record into `target`, in memory that the record then owns.
HRESULT ConvertRecord(DecodedImage& record, D3DFORMAT target) {
  // E.g. an A8R8G8B8 record saved as PNG only has its format changed to X8R8G8B8; its pixels,
  // pitches and box stay as they are.
  if (StoredAsItStands(record.format, target)) {
    record.format = target;
    return S_OK;
  }
  const std::optional<DdsLevelPitch> pitch = GetDdsLevelPitch(target, record.width, record.height);
  // A missing pitch is reported as a call error for an empty record, and as running out of memory
  // otherwise.
  if (!pitch) return record.width == 0 || record.height == 0 ? D3DERR_INVALIDCALL : E_OUTOFMEMORY;
  const std::optional<UINT> bytes = CheckedByteCount({pitch->slicePitch, record.depth});
  if (!bytes) return E_OUTOFMEMORY;
  BYTE* memory = new (std::nothrow) BYTE[*bytes ? *bytes : 1];
  if (!memory) return E_OUTOFMEMORY;

  PixelBlockDesc source{};
  source.bits = const_cast<void*>(record.pixels);  // only read
  source.format = record.format;
  source.rowPitch = record.rowPitch;
  source.slicePitch = record.slicePitch;
  source.extent = record.box;
  // The source keeps its own box, so only the region in view is read, wherever it sits in the
  // source memory.
  source.region = record.box;
  source.palette = record.palette;

  PixelBlockDesc destination{};
  destination.bits = memory;
  destination.format = target;
  destination.rowPitch = pitch->rowPitch;
  destination.slicePitch = pitch->slicePitch;
  // The destination is packed from the origin, so the converted record's box starts at 0 and spans
  // width, height and depth.
  destination.extent = D3DBOX{0, 0, record.width, record.height, 0, record.depth};
  destination.region = destination.extent;
  destination.palette = record.palette;

  PixelConverter converter;
  const HRESULT hr = converter.Convert(&destination, &source, UT_FILTER_NONE | UT_FILTER_DITHER);
  // On failure the new memory is freed and the record is left as it was.
  if (FAILED(hr)) {
    delete[] memory;
    return hr;
  }
  // The old pixels are freed only when the record owned them. A borrowed block, as FromPixelBlock
  // sets up, is left to its owner.
  if (record.pixels && record.ownsPixels) delete[] static_cast<const BYTE*>(record.pixels);
  record.pixels = memory;
  record.ownsPixels = TRUE;
  record.format = target;
  record.rowPitch = pitch->rowPitch;
  record.slicePitch = pitch->slicePitch;
  record.box = destination.region;
  return S_OK;
}

}  // namespace

const D3DFORMAT* StoredFormats(UtImageFileFormat fileFormat) {
  switch (fileFormat) {
    case UT_IFF_BMP:
    case UT_IFF_DIB: return kBmpFormats;
    case UT_IFF_JPG:
    case UT_IFF_PNG: return kXrgbFormats;
    case UT_IFF_DDS: return DdsFormats();
    case UT_IFF_HDR:
    case UT_IFF_PFM: return kFloatFormats;
    default: return nullptr;  // TGA, PPM and anything else: no writer
  }
}

HRESULT SaveDecodedImage(DecodedImage* top, const void* destination, UtImageFileFormat fileFormat, DWORD mode) {
  if (!top || !destination) return D3DERR_INVALIDCALL;
  const D3DFORMAT* formats = StoredFormats(fileFormat);
  if (!formats) return D3DERR_INVALIDCALL;
  // The format is chosen from the top record alone, with whether it has a palette taken into
  // account. Every record of the chain is then given that format.
  const D3DFORMAT target =
      FindClosestFormatInList(formats, top->palette != nullptr, *GetPixelFormatInfo(top->format));
  if (target == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;

  // When the top record already has the target format, no record of the chain is touched.
  if (target != top->format) {
    // Each face, then that face's levels starting from the face itself. The first failure returns
    // at once, and records converted before it keep the new format.
    for (DecodedImage* face = top; face; face = face->nextFace) {
      for (DecodedImage* level = face; level; level = level->nextLevel) {
        const HRESULT hr = ConvertRecord(*level, target);
        if (FAILED(hr)) return hr;
      }
    }
  }

  ImageOutputStream stream;
  HRESULT hr;
  switch (mode) {
    case SAVE_TO_NARROW_PATH: hr = stream.OpenFile(destination, FALSE); break;
    case SAVE_TO_WIDE_PATH: hr = stream.OpenFile(destination, TRUE); break;
    case SAVE_TO_MEMORY: hr = stream.OpenMemory(); break;
    // An unknown mode fails before anything is created.
    default: hr = E_FAIL; break;
  }
  if (FAILED(hr)) return hr;

  {
    // "%f"-style fields of the headers are written with a point whatever the caller's locale.
    CNumericLocaleScope numbers;
    hr = RunWriter(fileFormat, *top, stream);
  }
  if (SUCCEEDED(hr)) {
    UtBuffer* buffer = nullptr;
    // Finish runs only after the writer succeeded; otherwise Close below removes the temporary
    // file or drops the buffer.
    hr = stream.Finish(&buffer);
    // In memory mode, destination is where the UtBuffer pointer is stored, and it is set only on
    // success.
    if (SUCCEEDED(hr) && mode == SAVE_TO_MEMORY) *static_cast<UtBuffer**>(const_cast<void*>(destination)) = buffer;
  }
  stream.Close();
  // Any success code is returned as S_OK.
  return FAILED(hr) ? hr : S_OK;
}
