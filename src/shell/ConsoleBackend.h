// What a console needs from its display and keyboard: the window and the key script implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/Key.h"
#include "shell/Raster.h"

namespace qelt {

// Thrown through the program when its input ends: the script ran out (status 3) or the user
// closed the window (status 0). Open files are abandoned on the way, earlier versions stay.
struct InputEnded {
  int exitStatus;
  std::string message;  // for standard error; empty when nothing needs saying
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Shows the screen and blocks until the next key. `waitingFor` names what the program waits
  // for, for the message when the input has ended (then it throws InputEnded).
  virtual Key waitForKey(const Raster& screen, std::string_view waitingFor) = 0;

  // Returns a key if one is ready, without waiting. A script hands out its next key; a script
  // with none left throws InputEnded, since every caller of the key query waits for a key.
  virtual std::optional<Key> pollKey(const Raster& screen, std::string_view waitingFor) = 0;

  // Called often while a program works; a display presents the screen at most 60 times a
  // second and handles its window events here. Throws InputEnded when the window was closed.
  virtual void refresh(const Raster& screen) = 0;

  // A pause of the given length in pause units; none under a script.
  virtual void pause(const Raster& screen, long units) = 0;

  // Called when the launcher starts a program: what one program's run set up (such as pauses
  // the user cut short) ends here.
  virtual void programStarted() {}

  // Shows a fatal error report until a key is pressed (the window) or not at all (a script).
  virtual void showFatalReport(const Raster& screen, std::string_view report) = 0;

  // True for a display a person looks at.
  virtual bool isInteractive() const = 0;
};

}  // namespace qelt
