// Xlib calls for the window tests, kept apart because Xlib's macros clash with GoogleTest.
#include "XWindowTools.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qelt {

namespace {

// Xlib's default handler ends the process on a protocol error; with this one, a failed request
// shows only in the call's result. Xlib ignores the returned value.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

bool acceptsConnections(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XCloseDisplay(connection);
  return true;
}

std::optional<WindowPicture> capture(const std::string& display, unsigned long window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return std::nullopt;
  // Set before the first request that names the window, which may already be gone. The handler
  // holds for the whole process, not just this connection.
  XSetErrorHandler(ignoreErrors);
  std::optional<WindowPicture> picture;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(connection, window, &attributes) != 0) {
    // Null when the window is not viewable, for instance unmapped; the picture then stays empty.
    if (XImage* image = XGetImage(connection, window, 0, 0, attributes.width, attributes.height,
                                  AllPlanes, ZPixmap)) {
      picture.emplace();
      picture->width = attributes.width;
      picture->height = attributes.height;
      picture->pixels.reserve(static_cast<std::size_t>(attributes.width) * attributes.height);
      // Row by row, as `at` indexes: in a picture 100 wide, x 2, y 1 is pixel 102.
      for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
          // Red is taken from the third byte, so 0x336699 gives 0x33, 0x66, 0x99.
          const unsigned long p = XGetPixel(image, x, y);
          picture->pixels.push_back(Rgb{static_cast<std::uint8_t>((p >> 16) & 0xFF),
                                        static_cast<std::uint8_t>((p >> 8) & 0xFF),
                                        static_cast<std::uint8_t>(p & 0xFF)});
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(connection);
  return picture;
}

bool requestClose(const std::string& display, unsigned long window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) return false;
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
  // Format 32 makes the data longs, hence `data.l`.
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  // An empty mask addresses the client that created the window. Success means the event was
  // encoded, not that the window closed.
  const bool sent = XSendEvent(connection, window, False, NoEventMask, &close) != 0;
  // Closing also flushes the queued event to the server.
  XCloseDisplay(connection);
  return sent;
}

}  // namespace qelt
