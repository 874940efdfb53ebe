// The TGA reader: every image kind and pixel depth, raw and run-length, from each of the four
// corners; colour maps of every entry size; alpha that is zero throughout; the header's checks;
// and the damaged files that must be refused without reading or writing outside a buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tga_test_files.h"
#include "ut/image/decoded_image.h"

namespace {

struct Loaded {
  HRESULT hr;
  UtImageInfo info;
};

Loaded Load(DecodedImage& image, const std::vector<uint8_t>& file, BOOL decode = TRUE) {
  Loaded result{E_FAIL, {}};
  result.hr = image.Load(file.data(), UINT(file.size()), &result.info, decode);
  return result;
}

// Calls the reader on a fresh record, as Load does; reports whether it allocated pixels.
HRESULT ReadAlone(const std::vector<uint8_t>& file, BOOL decode, bool* allocated) {
  DecodedImage image;
  image.decodePixels = decode;
  const HRESULT hr = image.ReadTga(file.data(), UINT(file.size()));
  *allocated = image.ownsPixels;
  return hr;
}

std::vector<uint8_t> Bytes(const DecodedImage& image) {
  const uint8_t* p = static_cast<const uint8_t*>(image.pixels);
  return std::vector<uint8_t>(p, p + size_t(image.rowPitch) * image.height);
}

// An image whose pixels come in pairs (so run-length files have runs, some across row ends)
// and differ from pair to pair, so a mirrored row or a flipped image shows. Byte `k` of pixel
// pair `id` is id * 29 + k * 71 + 3; for 16- and 32-bit pixels that sets some alpha bits.
std::vector<uint8_t> PairedImage(unsigned width, unsigned height, unsigned bpp) {
  std::vector<uint8_t> image(size_t(width) * height * bpp);
  for (size_t i = 0; i < size_t(width) * height; ++i)
    for (unsigned k = 0; k < bpp; ++k) image[i * bpp + k] = uint8_t((i / 2) * 29 + k * 71 + 3);
  return image;
}

struct Kind {
  const char* name;
  uint8_t imageType;  // without the run-length bit
  uint8_t pixelBits;
  D3DFORMAT format;
};
const Kind kKinds[] = {
    {"colour-mapped", 1, 8, D3DFMT_P8},         {"true-colour 15", 2, 15, D3DFMT_X1R5G5B5},
    {"true-colour 16", 2, 16, D3DFMT_A1R5G5B5}, {"true-colour 24", 2, 24, D3DFMT_R8G8B8},
    {"true-colour 32", 2, 32, D3DFMT_A8R8G8B8}, {"grey", 3, 8, D3DFMT_L8},
};

enum class Coding { kRaw, kRunLength, kRunLengthAcrossRows };
const char* Name(Coding c) {
  return c == Coding::kRaw ? "raw" : c == Coding::kRunLength ? "run-length" : "packets across rows";
}

// A 24-bit colour map of 256 entries: entry i is (B, G, R) = (i, 255 - i, i ^ 0x5A).
std::vector<uint8_t> ColourMap24() {
  std::vector<uint8_t> map;
  for (unsigned i = 0; i < 256; ++i)
    map.insert(map.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i ^ 0x5A)});
  return map;
}

TEST(TgaReader, EveryKindCodingAndCorner) {
  const unsigned width = 7, height = 5;
  for (const Kind& kind : kKinds)
    for (Coding coding : {Coding::kRaw, Coding::kRunLength, Coding::kRunLengthAcrossRows})
      for (uint8_t descriptor : {0x00, 0x20, 0x10, 0x30}) {
        SCOPED_TRACE(std::string(kind.name) + ", " + Name(coding) + ", descriptor " +
                     std::to_string(descriptor));
        const unsigned bpp = (kind.pixelBits + 7) / 8;
        const std::vector<uint8_t> image = PairedImage(width, height, bpp);
        std::vector<uint8_t> data = StoreInOrder(image, width, height, bpp, descriptor);
        if (coding != Coding::kRaw)
          data = RunLengthEncode(data, width, bpp, coding == Coding::kRunLengthAcrossRows);
        TgaLayout layout;
        layout.imageType = kind.imageType | (coding == Coding::kRaw ? 0 : 8);
        layout.pixelBits = kind.pixelBits;
        layout.width = width;
        layout.height = height;
        layout.descriptor = descriptor | 0x08;  // the attribute-bit count, which is ignored
        layout.idLength = 3;
        std::vector<uint8_t> map;
        if (kind.imageType == 1) {
          layout.colourMapType = 1;
          layout.mapLength = 256;
          layout.entryBits = 24;
          map = ColourMap24();
        }
        const std::vector<uint8_t> file = BuildTga(layout, map, data);

        DecodedImage described;
        const Loaded header = Load(described, file, FALSE);
        DecodedImage decoded;
        const Loaded full = Load(decoded, file);
        ASSERT_EQ(full.hr, S_OK);
        ASSERT_EQ(header.hr, S_OK);
        EXPECT_EQ(std::memcmp(&header.info, &full.info, sizeof full.info), 0);
        EXPECT_EQ(full.info.ImageFileFormat, UT_IFF_TGA);
        EXPECT_EQ(decoded.format, kind.format);
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        EXPECT_EQ(decoded.depth, 1u);
        EXPECT_EQ(decoded.rowPitch, width * bpp);
        EXPECT_EQ(decoded.slicePitch, 0u);
        EXPECT_EQ(Bytes(decoded), image);
        // Raw rows stored top first and left to right are the file's own bytes.
        const bool inPlace = coding == Coding::kRaw && descriptor == 0x20;
        EXPECT_EQ(decoded.ownsPixels, !inPlace);
        if (inPlace) {
          EXPECT_EQ(decoded.pixels, file.data() + 18 + 3 + map.size());
        }
        if (kind.format == D3DFMT_P8) {
          ASSERT_NE(decoded.palette, nullptr);
          const PALETTEENTRY e = decoded.palette[200];
          EXPECT_EQ(e.peRed, 200 ^ 0x5A);
          EXPECT_EQ(e.peGreen, 55);
          EXPECT_EQ(e.peBlue, 200);
          EXPECT_EQ(e.peFlags, 255);
        } else {
          EXPECT_EQ(decoded.palette, nullptr);
        }
      }
}

// Packets that the image's shape stretches: one-pixel-wide rows crossed by 128-pixel runs,
// and rows longer than a packet.
TEST(TgaReader, LongPacketsAcrossManyRowsAndRowsLongerThanAPacket) {
  for (const auto& [width, height] : {std::pair{1u, 300u}, std::pair{300u, 2u}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    std::vector<uint8_t> image(size_t(width) * height);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i < 200 ? 7 : i);
    TgaLayout layout;
    layout.imageType = 11;
    layout.pixelBits = 8;
    layout.width = width;
    layout.height = height;
    const std::vector<uint8_t> file =
        BuildTga(layout, {}, RunLengthEncode(image, width, 1, /*acrossRows=*/true));
    DecodedImage decoded;
    ASSERT_EQ(Load(decoded, file).hr, S_OK);
    EXPECT_EQ(Bytes(decoded), image);
  }
}

// Colour-map entries of each size become palette entries; the entries before the first stored
// one and after the last stay opaque white.
TEST(TgaReader, ColourMapEntrySizes) {
  struct Case {
    const char* name;
    uint8_t entryBits;
    std::vector<uint8_t> entries;  // two stored entries
    PALETTEENTRY first, second;
  };
  const Case cases[] = {
      // 0x7C1F is red 31, green 0, blue 31; 0x03E0 green 31; 0x0421 1, 1, 1 (expanded to 8).
      {"15-bit", 15, {0x1F, 0x7C, 0x21, 0x04}, {255, 0, 255, 255}, {8, 8, 8, 255}},
      {"16-bit with the attribute bit on one",
       16,
       {0x1F, 0xFC, 0xE0, 0x03},
       {255, 0, 255, 255},
       {0, 255, 0, 0}},
      {"16-bit without the attribute bit",
       16,
       {0x1F, 0x7C, 0xE0, 0x03},
       {255, 0, 255, 255},
       {0, 255, 0, 255}},
      {"24-bit", 24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 255}, {6, 5, 4, 255}},
      {"32-bit", 32, {1, 2, 3, 0, 5, 6, 7, 9}, {3, 2, 1, 0}, {7, 6, 5, 9}},
      {"32-bit with zero alpha throughout",
       32,
       {1, 2, 3, 0, 5, 6, 7, 0},
       {3, 2, 1, 255},
       {7, 6, 5, 255}},
  };
  for (const Case& c : cases)
    for (bool runLength : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (runLength ? ", run-length" : ", raw"));
      TgaLayout layout;
      layout.imageType = runLength ? 9 : 1;
      layout.pixelBits = 8;
      layout.colourMapType = 1;
      layout.firstEntry = 254;
      layout.mapLength = 2;
      layout.entryBits = c.entryBits;
      const std::vector<uint8_t> indices = {254, 255, 0, 254};
      const std::vector<uint8_t> file =
          BuildTga(layout, c.entries, runLength ? RunLengthEncode(indices, 2, 1) : indices);
      DecodedImage decoded;
      ASSERT_EQ(Load(decoded, file).hr, S_OK);
      EXPECT_EQ(decoded.format, D3DFMT_P8);
      EXPECT_TRUE(decoded.ownsPalette);
      EXPECT_EQ(Bytes(decoded), indices);
      auto same = [](PALETTEENTRY a, PALETTEENTRY b) { return std::memcmp(&a, &b, 4) == 0; };
      EXPECT_TRUE(same(decoded.palette[254], c.first));
      EXPECT_TRUE(same(decoded.palette[255], c.second));
      EXPECT_TRUE(same(decoded.palette[0], PALETTEENTRY{255, 255, 255, 255}));
      EXPECT_TRUE(same(decoded.palette[253], PALETTEENTRY{255, 255, 255, 255}));
    }
}

// Alpha that is zero in every pixel was never written: the decoded format has none, while the
// header alone still reports the stored one.
TEST(TgaReader, AlphaZeroThroughoutIsDroppedWhenDecoding) {
  struct Case {
    const char* name;
    uint8_t pixelBits;
    std::vector<uint8_t> pixels;  // 2 x 1
    D3DFORMAT stored, decoded;
  };
  const Case cases[] = {
      {"32-bit, zero alpha", 32, {1, 2, 3, 0, 4, 5, 6, 0}, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8},
      {"32-bit, one alpha", 32, {1, 2, 3, 0, 4, 5, 6, 1}, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8},
      {"16-bit without bit 15", 16, {0xFF, 0x7F, 0x00, 0x7F}, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5},
      {"16-bit with bit 15 once", 16, {0xFF, 0x7F, 0x00, 0x80}, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5},
  };
  for (const Case& c : cases)
    for (uint8_t descriptor : {0x20, 0x00}) {  // in place and copied
      SCOPED_TRACE(std::string(c.name) + ", descriptor " + std::to_string(descriptor));
      TgaLayout layout;
      layout.pixelBits = c.pixelBits;
      layout.height = 1;
      layout.descriptor = descriptor;
      const std::vector<uint8_t> file = BuildTga(layout, {}, c.pixels);
      DecodedImage described, decoded;
      const Loaded header = Load(described, file, FALSE);
      const Loaded full = Load(decoded, file);
      ASSERT_EQ(header.hr, S_OK);
      ASSERT_EQ(full.hr, S_OK);
      EXPECT_EQ(header.info.Format, c.stored);
      EXPECT_EQ(full.info.Format, c.decoded);
      EXPECT_EQ(decoded.format, c.decoded);
      EXPECT_EQ(Bytes(decoded), c.pixels);
    }
}

std::vector<uint8_t> With(std::vector<uint8_t> file, size_t offset, uint8_t value) {
  file[offset] = value;
  return file;
}
std::vector<uint8_t> Cut(const std::vector<uint8_t>& file, size_t bytes) {
  return std::vector<uint8_t>(file.begin(), file.end() - bytes);
}

// Headers that are not TGA headers, and files whose bytes can't hold what the header says.
// Each is refused by the reader in both modes (the colour map of a grey or true-colour image
// is only skipped, so its entry size counts even then).
TEST(TgaReader, HeadersAndShortFilesAreRefused) {
  TgaLayout rgb;
  rgb.width = 3;
  rgb.height = 2;
  rgb.idLength = 2;
  rgb.colourMapType = 1;  // a map to skip
  rgb.mapLength = 2;
  rgb.entryBits = 16;
  const std::vector<uint8_t> raw = BuildTga(rgb, std::vector<uint8_t>(4, 9), PairedImage(3, 2, 3));
  TgaLayout mapped;
  mapped.imageType = 1;
  mapped.pixelBits = 8;
  mapped.colourMapType = 1;
  mapped.mapLength = 1;
  mapped.entryBits = 24;
  const std::vector<uint8_t> p8 = BuildTga(mapped, {1, 2, 3}, {0, 0, 0, 0});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case headerCases[] = {
      {"17 bytes", std::vector<uint8_t>(raw.begin(), raw.begin() + 17)},
      {"colour-map type 2", With(raw, 1, 2)},
      {"image type 0", With(raw, 2, 0)},
      {"image type 4", With(raw, 2, 4)},
      {"image type 0x12", With(raw, 2, 0x12)},
      {"image type 0x42", With(raw, 2, 0x42)},
      {"width 0", With(With(raw, 12, 0), 13, 0)},
      {"height 0", With(With(raw, 14, 0), 15, 0)},
      {"colour-map entry size 8", With(raw, 7, 8)},
      {"colour-map entry size 0", With(raw, 7, 0)},
      {"true-colour of 8 bits", With(raw, 16, 8)},
      {"true-colour of 17 bits", With(raw, 16, 17)},
      {"grey of 16 bits", With(With(raw, 2, 3), 16, 16)},
      {"colour-mapped of 16 bits", With(p8, 16, 16)},
      {"colour-mapped without a colour map", With(p8, 1, 0)},
      {"image ID past the end", With(raw, 0, 255)},
      {"colour map past the end", With(raw, 5, 200)},
      {"65535 x 65535 x 4 bytes",
       With(With(With(With(With(With(raw, 16, 32), 12, 255), 13, 255), 14, 255), 15, 255), 2, 10)},
      // 2^32 bytes, which 32-bit arithmetic takes for an empty image.
      {"32768 x 32768 x 4 bytes",
       With(With(With(With(With(raw, 16, 32), 12, 0), 13, 0x80), 14, 0), 15, 0x80)},
  };
  for (const Case& c : headerCases)
    for (BOOL decode : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(c.name) + (decode ? ", decoding" : ", header only"));
      bool allocated = true;
      EXPECT_EQ(ReadAlone(c.file, decode, &allocated), E_FAIL);
      EXPECT_FALSE(allocated);
    }

  TgaLayout big = rgb;
  big.imageType = 10;
  big.pixelBits = 32;
  big.width = big.height = 16384;  // 1 GiB of pixels
  big.colourMapType = 0;
  big.mapLength = 0;
  big.idLength = 0;
  // Every pixel written needs its stored bytes; none may land past the image.
  const std::vector<uint8_t> rle =
      BuildTga(TgaLayout{10, 24, 3, 2}, {}, RunLengthEncode(PairedImage(3, 2, 3), 3, 3));
  TgaLayout bottomUp = rgb;
  bottomUp.descriptor = 0;
  const Case pixelCases[] = {
      {"raw in place, one byte short", Cut(raw, 1)},
      {"raw bottom-up, one byte short",
       Cut(BuildTga(bottomUp, std::vector<uint8_t>(4, 9), PairedImage(3, 2, 3)), 1)},
      {"run-length, last packet cut", Cut(rle, 1)},
      {"run-length, last packet header missing", Cut(rle, 4)},
      {"run-length, a run past the last pixel",
       BuildTga(TgaLayout{10, 24, 3, 2}, {}, {0x84, 1, 2, 3, 0x81, 1, 2, 3})},
      {"run-length, raw packet past the last pixel",
       BuildTga(TgaLayout{11, 8, 2, 2}, {}, {0x04, 1, 2, 3, 4, 5})},
      // A few bytes can't hold a gigabyte, whatever the packets: nothing is allocated.
      {"a 16384 x 16384 run-length header with 10 bytes", BuildTga(big, {}, {0xFF, 1, 2, 3, 4})},
  };
  for (const Case& c : pixelCases) {
    SCOPED_TRACE(c.name);
    bool allocated = false;
    EXPECT_EQ(ReadAlone(c.file, FALSE, &allocated), S_OK) << "the header alone is sound";
    EXPECT_EQ(ReadAlone(c.file, TRUE, &allocated), E_FAIL);
    DecodedImage image;
    EXPECT_EQ(Load(image, c.file).hr, UTERR_INVALIDDATA);
  }
  bool allocated = false;
  EXPECT_EQ(ReadAlone(BuildTga(big, {}, {0xFF, 1, 2, 3, 4}), TRUE, &allocated), E_FAIL);
  EXPECT_FALSE(allocated);
  // The unchanged files are accepted, so each case fails for its own reason.
  for (const std::vector<uint8_t>* file : {&raw, &p8, &rle}) {
    DecodedImage image;
    EXPECT_EQ(Load(image, *file).hr, S_OK);
  }
}

// The palette takes indices first entry .. first entry + length - 1: a map that reaches past
// index 255 can't be decoded, though its header describes an image.
TEST(TgaReader, ColourMapPastIndex255DescribesButDoesNotDecode) {
  TgaLayout layout;
  layout.imageType = 1;
  layout.pixelBits = 8;
  layout.colourMapType = 1;
  layout.firstEntry = 250;
  layout.mapLength = 10;
  layout.entryBits = 24;
  const std::vector<uint8_t> file =
      BuildTga(layout, std::vector<uint8_t>(30, 7), {250, 251, 252, 253});
  DecodedImage described, decoded;
  const Loaded header = Load(described, file, FALSE);
  EXPECT_EQ(header.hr, S_OK);
  EXPECT_EQ(header.info.Format, D3DFMT_P8);
  bool allocated = false;
  EXPECT_EQ(ReadAlone(file, TRUE, &allocated), E_FAIL);
  EXPECT_EQ(Load(decoded, file).hr, UTERR_INVALIDDATA);
  // 250 + 6 = 256 entries still fit.
  TgaLayout fits = layout;
  fits.mapLength = 6;
  EXPECT_EQ(Load(decoded, BuildTga(fits, std::vector<uint8_t>(18, 7), {250, 251, 252, 253})).hr,
            S_OK);
}

// The fuzzer's TGA seeds: files of every kind the reader takes, and named damaged files it must
// refuse when decoding while their headers still describe an image (the huge header is
// refused in both modes: its size does not fit 32 bits).
TEST(TgaReader, FuzzSeedsLoadExceptTheDamagedOnes) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(UT_IMAGE_SEEDS_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("tga_", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++seeds;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    DecodedImage described, decoded;
    const Loaded header = Load(described, file, FALSE);
    const Loaded full = Load(decoded, file);
    const bool damaged = name.find("_cut") != std::string::npos ||
                         name.find("past_the_end") != std::string::npos ||
                         name.find("huge") != std::string::npos;
    if (damaged) {
      EXPECT_EQ(full.hr, UTERR_INVALIDDATA);
      EXPECT_EQ(header.hr, name.find("huge") != std::string::npos ? UTERR_INVALIDDATA : S_OK);
    } else {
      EXPECT_EQ(full.hr, S_OK);
      EXPECT_EQ(full.info.ImageFileFormat, UT_IFF_TGA);
      EXPECT_EQ(header.info.ImageFileFormat, UT_IFF_TGA);
    }
  }
  EXPECT_GE(seeds, 12);
}

}  // namespace
