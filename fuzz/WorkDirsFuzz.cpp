// "instel" and "variant": readSettings, readNetworkList in its three forms, the current network's
// name and directory. The input holds the two files. A list read in the standard form and
// written again reads back the same, where its texts are ones that read back unchanged (not
// empty, without a comma, not beginning with a blank or a double quote: a quoted text may hold
// a comma, and its quotes are not written back).
#include <cmath>

#include "FuzzInput.h"
#include "shell/WorkDirs.h"

using namespace qelt;

namespace {

bool readsBackUnchanged(const std::string& text) {
  return !text.empty() && text[0] != ' ' && text[0] != '\t' && text[0] != '"' &&
         text.find(',') == std::string::npos;
}

bool isNearlyEqual(float read, float written) {
  return std::fabs(read - written) <= 1e-6f * std::fabs(written) || std::fabs(read) < 1e-37f;
}

void checkRoundTrip(const fuzz::ScratchDir& dir, const NetworkList& list) {
  for (const NetworkEntry& entry : list.entries) {
    if (!readsBackUnchanged(entry.name) || !readsBackUnchanged(entry.explanation)) return;
  }
  const std::string path = dir.path() + "variant.written";
  fuzz::mustRead(
      [&] {
        writeNetworkList(path, list);
        const NetworkList readBack = readNetworkList(path);
        fuzz::check(readBack.count() == list.count() &&
                        isNearlyEqual(readBack.currentIndex, list.currentIndex),
                    "\"variant\" reads back with another count or index");
        for (int i = 0; i < list.count(); ++i) {
          const NetworkEntry& was = list.entries[i];
          const NetworkEntry& is = readBack.entries[i];
          fuzz::check(is.name == was.name && is.explanation == was.explanation &&
                          isNearlyEqual(is.sectionLengthKm, was.sectionLengthKm),
                      "an entry of \"variant\" reads back as another");
        }
      },
      "\"variant\" does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const auto files = input.takeFiles(2);
  static const fuzz::ScratchDir dir;
  dir.clear();
  dir.writeFiles({"instel", "variant"}, files);

  WorkDirs dirs;
  fuzz::readsOrFails([&] { readSettings(dirs, dir.path() + "instel"); });
  for (const WorkDirsForm form :
       {WorkDirsForm::standard, WorkDirsForm::doubledSeparator, WorkDirsForm::integerReads}) {
    const std::string path = dir.path() + "variant";
    NetworkList list;
    if (!fuzz::readsOrFails([&] { list = readNetworkList(path, form); })) continue;
    fuzz::readsOrFails([&] { networkDirectory(dirs.home, currentNetworkName(list, path), form); });
    if (form == WorkDirsForm::standard) checkRoundTrip(dir, list);
  }
  return 0;
}
