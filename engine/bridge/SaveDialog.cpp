/*
 * Keeps one save dialog for the whole process behind a mutex; callers get a copy, so they run the
 * dialog after the lock is released.
 */
#include "engine/bridge/SaveDialog.hpp"

#include <mutex>

namespace varlune::bridge {
namespace {

std::mutex& dialogMutex() {
  static std::mutex mutex;
  return mutex;
}

// To be touched only while dialogMutex() is held.
SaveDialog& dialogSlot() {
  static SaveDialog dialog;
  return dialog;
}

}  // namespace

void installSaveDialog(SaveDialog dialog) {
  std::lock_guard lock(dialogMutex());
  dialogSlot() = std::move(dialog);
}

SaveDialog installedSaveDialog() {
  std::lock_guard lock(dialogMutex());
  return dialogSlot();
}

}  // namespace varlune::bridge
