/*
 * Decodes the tests' synthetic image files and installs that decoder ahead of the library's
 * readers. ScopedSyntheticReader stores the wanted SyntheticImage in g_image and puts
 * ReadSynthetic first in a copied reader list. ReadSynthetic checks SyntheticFile()'s magic bytes,
 * then builds the face and level records with FillRecord, whose pixels come from
 * SyntheticLevelBytes. All instances share g_image and g_readers, so only one should be alive at a
 * time.
 */
#include "test_image_reader.h"

#include <cstring>

namespace {

SyntheticImage g_image;
// Kept at file scope so the span handed to SetImageReadersForTest stays valid while the reader is
// installed.
std::vector<ImageReader> g_readers;

constexpr char kMagic[8] = {'U', 'T', 'S', 'Y', 'N', 'T', 'H', 0};

// Size of a mip level, never below 1: Halved(8, 3) is 1, and Halved(8, 4) gives 0, which is raised
// to 1.
UINT Halved(UINT v, UINT level) { return (v >> level) ? (v >> level) : 1; }

// Fills `record` with level `level` of face `face` of the synthetic image.
bool FillRecord(DecodedImage& record, UINT face, UINT level) {
  const std::vector<uint8_t> bytes = SyntheticLevelBytes(g_image, face, level);
  // Patterned texels are always 4 bytes. Otherwise each level takes its entry of levelPixel
  // cyclically, so level 3 of a two-entry list uses entry 1.
  const UINT pixelBytes = g_image.patterned ? 4 : static_cast<UINT>(g_image.levelPixel[level % g_image.levelPixel.size()].size());
  record.format = g_image.format;
  record.width = Halved(g_image.width, level);
  record.height = Halved(g_image.height, level);
  record.depth = Halved(g_image.depth, level);
  record.resourceType = g_image.resourceType;
  // Rows are packed with no padding, matching the bytes SyntheticLevelBytes produces.
  record.rowPitch = record.width * pixelBytes;
  record.slicePitch = record.depth > 1 ? record.rowPitch * record.height : 0;
  BYTE* out = record.AllocatePixels(record.rowPitch, record.height, record.depth);
  if (!out) return false;
  std::memcpy(out, bytes.data(), bytes.size());
  if (g_image.hasPalette) {
    PALETTEENTRY* palette = record.AllocatePalette();
    if (!palette) return false;
    std::memcpy(palette, g_image.palette.data(), sizeof g_image.palette);
  }
  return true;
}

HRESULT ReadSynthetic(DecodedImage& image, const void* data, UINT size) {
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return E_FAIL;
  DecodedImage* face = &image;
  // Faces hang off nextFace and each face's levels off nextLevel: six faces of two levels give six
  // face records, each with one sublevel.
  for (UINT f = 0; f < g_image.faces; ++f) {
    if (f > 0) {
      face->nextFace = new DecodedImage;
      face = face->nextFace;
    }
    if (!FillRecord(*face, f, 0)) return E_OUTOFMEMORY;
    DecodedImage* level = face;
    for (UINT l = 1; l < g_image.levels; ++l) {
      level->nextLevel = new DecodedImage;
      level = level->nextLevel;
      if (!FillRecord(*level, f, l)) return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

}  // namespace

std::vector<uint8_t> SyntheticLevelBytes(const SyntheticImage& image, UINT face, UINT level) {
  const UINT width = Halved(image.width, level), height = Halved(image.height, level);
  const UINT depth = Halved(image.depth, level);
  std::vector<uint8_t> bytes;
  for (UINT z = 0; z < depth; ++z)
    for (UINT y = 0; y < height; ++y)
      for (UINT x = 0; x < width; ++x) {
        if (!image.patterned) {
          const std::vector<uint8_t>& pixel = image.levelPixel[level % image.levelPixel.size()];
          bytes.insert(bytes.end(), pixel.begin(), pixel.end());
          continue;
        }
        // The casts wrap: x = 7 gives 280, stored as 24.
        bytes.push_back(static_cast<uint8_t>(40 * x + 7 * face));
        bytes.push_back(static_cast<uint8_t>(40 * y));
        bytes.push_back(static_cast<uint8_t>(13 * x * y + 29 * face));
        bytes.push_back(0xFF);
      }
  return bytes;
}

ScopedSyntheticReader::ScopedSyntheticReader(const SyntheticImage& image) {
  g_image = image;
  g_readers.assign(GetImageReaders().begin(), GetImageReaders().end());
  // First in the list, so it is tried before any library reader.
  g_readers.insert(g_readers.begin(), ImageReader{UT_IFF_DDS, "synthetic", ReadSynthetic});
  previous_ = SetImageReadersForTest(g_readers);
}

ScopedSyntheticReader::~ScopedSyntheticReader() { SetImageReadersForTest(previous_); }

const std::vector<uint8_t>& SyntheticFile() {
  static const std::vector<uint8_t> file(kMagic, kMagic + sizeof kMagic);
  return file;
}
