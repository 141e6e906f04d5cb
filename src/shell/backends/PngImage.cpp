// PNG encoding of the screen with libpng.
#include "shell/backends/PngImage.h"

#include <png.h>

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include "shell/FatalError.h"
#include "shell/Palette.h"
#include "shell/backends/AtomicFile.h"

namespace qelt {

namespace {

// libpng reports errors by a long jump; this holds its message on the way out.
struct EncodeState {
  std::string* out;
  char error[200];
};

void onError(png_structp png, png_const_charp message) {
  auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
  // Cut to the buffer when the message is longer. libpng requires that an error handler does not
  // return, hence the jump.
  std::snprintf(state->error, sizeof state->error, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
  // An exception must not pass through libpng's C frames, so running out of memory becomes a
  // libpng error. png_error is called outside the handler because a jump out of a catch block
  // would skip the end of the exception.
  bool appended = true;
  try {
    state->out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory");
}

void onFlush(png_structp) {}

// Two pixels per byte (4-bit palette indices) halve what deflate has to look at. Only trivially
// destructible locals here: a long jump out of libpng passes over this frame.
bool encodeInto(EncodeState& state, const std::uint8_t* pixels, int width, int height,
                const png_color* palette, std::uint8_t* packed) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (png == nullptr) {
    std::snprintf(state.error, sizeof state.error, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state.error, sizeof state.error, "out of memory");
    return false;
  }
  // setjmp returns a second time, with a value other than zero, when a later call fails through
  // onError. png and info are set before it and stay unchanged until they are destroyed, so both
  // can still be released here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &state, onWrite, onFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row =
        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width / 2; ++x) {
      // The left pixel goes into the high half: indices 3 and 12 make 0x3C. The cast drops the
      // left pixel's bits above the low four, the mask those of the right one.
      packed[x] = static_cast<std::uint8_t>((row[2 * x] << 4) | (row[2 * x + 1] & 15));
    }
    png_write_row(png, packed);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string encodePng(const Raster& screen, int scale) {
  const ModeLayout& layout = screen.layout();
  // encodeInto takes pixels in pairs, so an odd width would lose its last column. An even width
  // stays even at any scale.
  assert(layout.width % 2 == 0 && scale >= 1);
  assert(screen.pixels().size() >= static_cast<std::size_t>(layout.width) * layout.height);
  const std::uint8_t* pixels = screen.pixels().data();
  const int width = layout.width * scale;
  const int height = layout.height * scale;
  std::vector<std::uint8_t> enlarged;
  if (scale > 1) {
    enlarged.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* from = pixels + static_cast<std::size_t>(y / scale) * layout.width;
      std::uint8_t* to = enlarged.data() + static_cast<std::size_t>(y) * width;
      // The division repeats each source pixel: at scale 2 columns 6 and 7 both come from column
      // 3.
      for (int x = 0; x < width; ++x) to[x] = from[x / scale];
    }
    pixels = enlarged.data();
  }
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    const Rgb rgb = standardPalette[screen.shownColour(static_cast<std::uint8_t>(i)) & 15];
    palette[i] = png_color{rgb.r, rgb.g, rgb.b};
  }
  std::string out;
  // A starting guess, 38400 bytes for 640 x 480, a quarter of the packed pixels; the string grows
  // past it when needed.
  out.reserve(static_cast<std::size_t>(width) * height / 8);
  EncodeState state{&out, {}};
  // Owned here rather than in encodeInto, where a long jump would skip the vector's destructor.
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(width) / 2);
  if (!encodeInto(state, pixels, width, height, palette, packed.data())) {
    throw FatalError("", std::string("cannot encode the screen as PNG: ") + state.error);
  }
  return out;
}

void writePng(const Raster& screen, const std::string& path, int scale) {
  // The image is complete in memory before the file is touched, so a failed encoding leaves an
  // earlier file as it was.
  writeFileAtomically(path, encodePng(screen, scale));
}

}  // namespace qelt
