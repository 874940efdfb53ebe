// BMP and DIB files: a BITMAPINFOHEADER (with bit-field masks where the format needs them), a
// colour table for the 8-bit formats, and the rows bottom-up, each padded to 4 bytes.
#include "ut/writers/image_writers.h"

namespace {

// BI_BITFIELDS tells readers that the masks after the 40-byte header place the channels.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t kPixelsPerMeter = 2834;  // 72 dots per inch

enum class ColorTable { kNone, kR3G3B2Ramp, kPalette, kGreyRamp };

// One row for each format this writer can store; WriteBmp refuses any other format with E_FAIL.
struct BmpLayout {
  D3DFORMAT format;
  uint32_t headerSize;  // 40, 52 (with colour masks) or 56 (with an alpha mask too)
  uint32_t compression;
  uint32_t bits;
  uint32_t redMask, greenMask, blueMask, alphaMask;
  ColorTable table;
};

constexpr BmpLayout kLayouts[] = {
    {D3DFMT_R8G8B8, 40, BI_RGB, 24, 0, 0, 0, 0, ColorTable::kNone},
    {D3DFMT_A8R8G8B8, 40, BI_RGB, 32, 0, 0, 0, 0, ColorTable::kNone},
    {D3DFMT_X8R8G8B8, 40, BI_RGB, 32, 0, 0, 0, 0, ColorTable::kNone},
    {D3DFMT_X1R5G5B5, 40, BI_RGB, 16, 0, 0, 0, 0, ColorTable::kNone},
    {D3DFMT_R5G6B5, 52, BI_BITFIELDS, 16, 0xF800, 0x7E0, 0x1F, 0, ColorTable::kNone},
    {D3DFMT_X4R4G4B4, 52, BI_BITFIELDS, 16, 0xF00, 0xF0, 0xF, 0, ColorTable::kNone},
    {D3DFMT_A1R5G5B5, 56, BI_BITFIELDS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, ColorTable::kNone},
    {D3DFMT_A4R4G4B4, 56, BI_BITFIELDS, 16, 0xF00, 0xF0, 0xF, 0xF000, ColorTable::kNone},
    {D3DFMT_A8R3G3B2, 56, BI_BITFIELDS, 16, 0xE0, 0x1C, 0x3, 0xFF00, ColorTable::kNone},
    {D3DFMT_A8L8, 56, BI_BITFIELDS, 16, 0xFF, 0xFF, 0xFF, 0xFF00, ColorTable::kNone},
    {D3DFMT_L16, 52, BI_BITFIELDS, 16, 0xFFFF, 0xFFFF, 0xFFFF, 0, ColorTable::kNone},
    {D3DFMT_X8B8G8R8, 52, BI_BITFIELDS, 32, 0xFF, 0xFF00, 0xFF0000, 0, ColorTable::kNone},
    {D3DFMT_A8B8G8R8, 56, BI_BITFIELDS, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, ColorTable::kNone},
    {D3DFMT_G16R16, 52, BI_BITFIELDS, 32, 0xFFFF, 0xFFFF0000, 0, 0, ColorTable::kNone},
    {D3DFMT_A2B10G10R10, 56, BI_BITFIELDS, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, ColorTable::kNone},
    {D3DFMT_A2R10G10B10, 56, BI_BITFIELDS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, ColorTable::kNone},
    {D3DFMT_R3G3B2, 40, BI_RGB, 8, 0, 0, 0, 0, ColorTable::kR3G3B2Ramp},
    {D3DFMT_P8, 40, BI_RGB, 8, 0, 0, 0, 0, ColorTable::kPalette},
    {D3DFMT_L8, 40, BI_RGB, 8, 0, 0, 0, 0, ColorTable::kGreyRamp},
};

// Linear search that returns the first row whose format matches, or null.
const BmpLayout* FindLayout(D3DFORMAT format) {
  for (const BmpLayout& layout : kLayouts) {
    if (layout.format == format) return &layout;
  }
  return nullptr;
}

// 256 entries of blue, green, red, 0.
void FillColorTable(ColorTable table, const PALETTEENTRY* palette, BYTE* out) {
  static constexpr BYTE kThreeBits[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  static constexpr BYTE kTwoBits[4] = {0, 85, 170, 255};
  for (uint32_t i = 0; i < 256; ++i) {
    BYTE* entry = out + i * 4;
    BYTE red = 0, green = 0, blue = 0;
    switch (table) {
      case ColorTable::kR3G3B2Ramp:
        // The index's top three bits choose the red step, the next three the green step and the
        // low two the blue step: 0xB7 gives steps 5, 5 and 3.
        red = kThreeBits[i >> 5];
        green = kThreeBits[(i >> 2) & 7];
        blue = kTwoBits[i & 3];
        break;
      case ColorTable::kPalette:
        // A null palette leaves every entry black.
        if (palette) {
          red = palette[i].peRed;
          green = palette[i].peGreen;
          blue = palette[i].peBlue;
        }
        break;
      case ColorTable::kGreyRamp:
        red = green = blue = static_cast<BYTE>(i);
        break;
      case ColorTable::kNone:
        break;
    }
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    // The fourth byte of each entry is written as zero.
    entry[3] = 0;
  }
}

}  // namespace

HRESULT WriteBmp(const DecodedImage& image, ImageOutputStream& stream, bool fileHeader) {
  const BmpLayout* layout = FindLayout(image.format);
  if (!layout) return E_FAIL;
  // Example: width 3 at 24 bits gives 9 bytes per row, rounded up to a stride of 12.
  const uint64_t rowBytes = uint64_t{image.width} * layout->bits / 8;
  const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
  const uint32_t tableBytes = layout->table == ColorTable::kNone ? 0 : 1024;
  const uint64_t total = 14 + layout->headerSize + tableBytes + stride * image.height;
  // Example: a 3x1 24-bit image totals 14 + 40 + 12 = 66 bytes, so 2 bytes of padding make 68.
  const uint32_t pad = static_cast<uint32_t>((4 - total % 4) % 4);
  // The file's size field is 32-bit.
  if (total + pad > 0xFFFFFFFFu) return E_FAIL;

  // Sized for the largest header; the mask fields of a shorter header stay zero and are not
  // written.
  BYTE header[14 + 56] = {};
  BYTE* info = header + 14;
  header[0] = 'B';
  header[1] = 'M';
  PutLe32(header + 2, static_cast<uint32_t>(total + pad));
  // The pixel offset counts the 14-byte file header; it is written only when that header is.
  PutLe32(header + 10, 14 + layout->headerSize + tableBytes);
  PutLe32(info + 0, layout->headerSize);
  PutLe32(info + 4, image.width);
  PutLe32(info + 8, image.height);  // positive: the rows are stored bottom-up
  PutLe16(info + 12, 1);
  PutLe16(info + 14, layout->bits);
  PutLe32(info + 16, layout->compression);
  PutLe32(info + 24, kPixelsPerMeter);
  PutLe32(info + 28, kPixelsPerMeter);
  if (layout->headerSize >= 52) {
    PutLe32(info + 40, layout->redMask);
    PutLe32(info + 44, layout->greenMask);
    PutLe32(info + 48, layout->blueMask);
  }
  if (layout->headerSize >= 56) PutLe32(info + 52, layout->alphaMask);

  // Without the file header, the 14 bytes are left out of the reservation, giving a bare DIB.
  stream.Reserve(total + pad - (fileHeader ? 0 : 14));
  if (fileHeader) stream.Write(header, 14);
  stream.Write(info, layout->headerSize);
  if (tableBytes) {
    BYTE table[1024];
    FillColorTable(layout->table, image.palette, table);
    stream.Write(table, sizeof table);
  }
  static constexpr BYTE kZeros[4] = {};
  const UINT bytesPerPixel = layout->bits / 8;
  // Runs from row height-1 down to 0; a height of 0 writes no rows.
  for (UINT row = image.height; row-- > 0;) {
    stream.Write(BoxRow(image, row, bytesPerPixel), static_cast<size_t>(rowBytes));
    // Each row is padded with between 0 and 3 zero bytes up to the stride.
    if (FAILED(stream.Write(kZeros, static_cast<size_t>(stride - rowBytes)))) return stream.status();
  }
  if (FAILED(stream.Write(kZeros, pad))) return stream.status();
  return stream.status();
}
